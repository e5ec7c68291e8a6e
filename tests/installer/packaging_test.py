#!/usr/bin/env python3
"""The packaging scripts' own rules, without Wine: reading Wine's registry
files, the 32-bit view of them, and the registry rows made from a harvest."""

import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "installer"))
import package  # noqa: E402
import winereg  # noqa: E402

REGISTRY_FILE = r'''WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\Classes\\CLSID\\{1}] 1735000000
#time=1db55c1d6a0c1e2
@="shared copy"

[Software\\Classes\\Wow6432Node\\CLSID\\{1}\\InprocServer32] 1735000000
@="C:\\Program Files (x86)\\A \"quoted\" name\\x.dll"
"ThreadingModel"="Apartment"

[Software\\Wow6432Node\\Orvex\\Services\\ZOR] 1735000000
"FILELOCALE"=str(2):"%ProgramFiles%\\Orvex\\"
"ZorPluginLogLevel"=dword:0000000a
"Long"=hex:01,02,\
  03,04

[Software\\Empty] 1735000000

[Software\\Classes\\AppId] 1735000000
"shared"="yes"

[Software\\Classes\\Wow6432Node\\AppId] 1735000000
#link
"SymbolicLinkValue"=hex(6):5c,00,52,00

[Software\\Unicode\\\x00e9t\x00e9] 1735000000
"caf\x00e9"="\x20ac"
'''


class RegistryFileTest(unittest.TestCase):
    def test_keys_values_and_escapes(self):
        keys = winereg.parse(REGISTRY_FILE)
        self.assertEqual(keys["Software\\Classes\\Wow6432Node\\CLSID\\{1}\\InprocServer32"], {
            "": ("REG_SZ", 'C:\\Program Files (x86)\\A "quoted" name\\x.dll'),
            "ThreadingModel": ("REG_SZ", "Apartment"),
        })
        settings = keys["Software\\Wow6432Node\\Orvex\\Services\\ZOR"]
        self.assertEqual(settings["FILELOCALE"], ("REG_EXPAND_SZ", "%ProgramFiles%\\Orvex\\"))
        self.assertEqual(settings["ZorPluginLogLevel"], ("REG_DWORD", 10))
        self.assertEqual(settings["Long"], ("RAW", "hex:01,02,03,04"))
        self.assertEqual(keys["Software\\Empty"], {})
        self.assertEqual(keys["Software\\Unicode\\\u00e9t\u00e9"], {"caf\u00e9": ("REG_SZ", "\u20ac")})

    def test_bad_lines_are_refused(self):
        for text in ('"orphan"="value"\n', '[Key] 1\n"unterminated="x\n', "[Key] 1\nnonsense\n"):
            with self.subTest(text=text):
                with self.assertRaises(winereg.RegistryFormatError):
                    winereg.parse(text)

    def test_the_32_bit_view(self):
        view = winereg.view32(winereg.parse(REGISTRY_FILE))
        self.assertEqual(view["Software\\Classes\\CLSID\\{1}\\InprocServer32"]["ThreadingModel"],
                         ("REG_SZ", "Apartment"))
        self.assertEqual(view["Software\\Orvex\\Services\\ZOR"]["ZorPluginLogLevel"], ("REG_DWORD", 10))
        self.assertEqual(view["Software\\Empty"], {})
        # A link in the 32-bit copies leads to the shared key, whose values stand.
        self.assertEqual(view["Software\\Classes\\AppId"], {"shared": ("REG_SZ", "yes")})
        # Only the 64-bit view holds this one; it stays for comparisons.
        self.assertEqual(view["Software\\Classes\\CLSID\\{1}"], {"": ("REG_SZ", "shared copy")})
        self.assertFalse([k for k in view if "wow6432node" in k.lower()])

    def test_a_32_bit_copy_stands_for_the_shared_key_of_its_name(self):
        view = winereg.view32({"Software\\Orvex": {"v": ("REG_SZ", "64")},
                               "Software\\Wow6432Node\\Orvex": {"v": ("REG_SZ", "32")}})
        self.assertEqual(view, {"Software\\Orvex": {"v": ("REG_SZ", "32")}})

    def test_program_keys_leave_out_what_wine_keeps_of_the_hardware(self):
        keys = {"Software\\Orvex": {}, "System\\CurrentControlSet\\Control\\Class\\{1}": {},
                "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards": {},
                "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\2": {},
                "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCardsOther": {}}
        self.assertEqual(sorted(winereg.software(keys)),
                         ["Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCardsOther", "Software\\Orvex"])

    def test_changes(self):
        before = {"Software\\A": {"x": ("REG_SZ", "1")}, "Software\\Gone": {}, "Software\\Same": {}}
        after = {"software\\a": {"x": ("REG_SZ", "2")}, "Software\\Same": {}, "Software\\New": {}}
        changed, removed = winereg.changes(before, after)
        self.assertEqual(changed, {"software\\a": {"x": ("REG_SZ", "2")}, "Software\\New": {}})
        self.assertEqual(removed, ["Software\\Gone"])


class RegistrationRowsTest(unittest.TestCase):
    def rows(self, keys):
        return package.registration_rows({"installed_at": "C:\\Program Files (x86)\\Orvex\\Web API\\zorActiveX.dll",
                                          "keys": keys}).split("\n")

    def test_rows(self):
        cases = [
            ({"Software\\Classes\\CLSID\\{1}\\InprocServer32": {
                "": ("REG_SZ", "C:\\Program Files (x86)\\Orvex\\Web API\\zorActiveX.dll")}},
             'Key="Software\\Classes\\CLSID\\{1}\\InprocServer32" Type="string" '
             'Value="[ProgramFilesFolder]Orvex\\Web API\\zorActiveX.dll"/>'),
            # A key without values is made at install and removed at uninstall.
            ({"Software\\Ext\\PreApproved\\{1}": {}}, 'Key="Software\\Ext\\PreApproved\\{1}" Name="*" Type="string" Value=""/>'),
            ({"Software\\K": {"n": ("REG_DWORD", 131473)}}, 'Key="Software\\K" Name="n" Type="integer" Value="131473"/>'),
            # Text the installer would read as a property, a number or markup stays as it is.
            ({"Software\\K": {"": ("REG_SZ", "[INSTALLDIR]")}}, 'Value="[\\[]INSTALLDIR[\\]]"/>'),
            ({"Software\\K": {"": ("REG_SZ", "#42")}}, 'Value="##42"/>'),
            ({"Software\\K": {"": ("REG_SZ", 'a "b" & <c>')}}, 'Value=\'a "b" &amp; &lt;c&gt;\'/>'),
        ]
        for keys, expected in cases:
            with self.subTest(keys=keys):
                rows = self.rows(keys)
                self.assertEqual(len(rows), 1, rows)
                self.assertTrue(rows[0].strip().startswith('<RegistryValue Root="HKLM" '), rows[0])
                self.assertTrue(rows[0].endswith(expected), rows[0])

    def test_a_value_type_without_a_row_stops_the_package(self):
        with self.assertRaises(SystemExit):
            self.rows({"Software\\K": {"": ("RAW", "hex:01")}})

    def test_a_registration_made_elsewhere_stops_the_package(self):
        with self.assertRaises(SystemExit):
            package.registration_rows({"installed_at": "C:\\elsewhere\\zorActiveX.dll", "keys": {}})


class ProductVersionTest(unittest.TestCase):
    def test_the_version_of_the_header(self):
        header = os.path.join(ROOT, "source", "control", "ProductVersion.h")
        with open(header, encoding="utf-8") as f:
            self.assertIn('kProductVersion[] = "%s"' % package.product_version(header), f.read())


if __name__ == "__main__":
    unittest.main()
