#!/usr/bin/env python3
"""The device maker's install-folder setting while the two packages come and go, in a Wine prefix of the test's
own: on a machine with the maker's value and on one without, in every order of installing and removing the control
(C) and the simulated devices (D), through upgrades of each, and with the maker's software setting its value while
the devices are installed. After each step the setting is what its owner left; after each case the vendor's keys
are as they were before the case.
"""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "installer"))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from checks import Failure, check  # noqa: E402
import layout  # noqa: E402
import package  # noqa: E402
import winereg  # noqa: E402
from install_test import DEVICES_DIR, describe, later_version, package_command  # noqa: E402
from wineprefix import WinePrefix  # noqa: E402

MAKER = "C:\\Maker\\ZOR\\"
SETTING = "HKLM\\" + layout.SETTINGS_KEY
VENDOR = "HKLM\\" + layout.SETTINGS_KEY.split("\\")[0] + "\\" + layout.SETTINGS_KEY.split("\\")[1]
# The setting's key and those above it below Software, which the maker's software makes when it sets its value.
SETTING_PATH = tuple("\\".join(layout.SETTINGS_KEY.lower().split("\\")[:depth])
                     for depth in range(2, layout.SETTINGS_KEY.count("\\") + 2))

# Each case: the value the maker's software set before it (None: the machine has none), then its steps, each an
# action and the setting's value after it. "+C"/"-C" install/remove the control, "+D"/"-D" the devices; a "2" is
# the later version, installed over the earlier; "maker" is the maker's software setting its value again.
CASES = [
    ("no value: C, D, D removed, C removed", None,
     [("+C", DEVICES_DIR), ("+D", DEVICES_DIR), ("-D", DEVICES_DIR), ("-C", None)]),
    ("no value: C, D, C removed, D removed", None,
     [("+C", DEVICES_DIR), ("+D", DEVICES_DIR), ("-C", DEVICES_DIR), ("-D", None)]),
    ("no value: D, C, D removed, C removed", None,
     [("+D", DEVICES_DIR), ("+C", DEVICES_DIR), ("-D", None), ("-C", None)]),
    ("no value: D, C, C removed, D removed", None,
     [("+D", DEVICES_DIR), ("+C", DEVICES_DIR), ("-C", DEVICES_DIR), ("-D", None)]),
    ("maker's value: C, D, D removed, C removed", MAKER,
     [("+C", MAKER), ("+D", DEVICES_DIR), ("-D", MAKER), ("-C", MAKER)]),
    ("maker's value: C, D, C removed, D removed", MAKER,
     [("+C", MAKER), ("+D", DEVICES_DIR), ("-C", DEVICES_DIR), ("-D", MAKER)]),
    ("maker's value: D, C, D removed, C removed", MAKER,
     [("+D", DEVICES_DIR), ("+C", DEVICES_DIR), ("-D", MAKER), ("-C", MAKER)]),
    ("maker's value: D, C, C removed, D removed", MAKER,
     [("+D", DEVICES_DIR), ("+C", DEVICES_DIR), ("-C", DEVICES_DIR), ("-D", MAKER)]),
    ("no value: the control's default kept through its upgrade and taken back after", None,
     [("+C", DEVICES_DIR), ("+C2", DEVICES_DIR), ("-C2", None)]),
    ("maker's value: the devices' upgrade still gives the maker's value back", MAKER,
     [("+D", DEVICES_DIR), ("+D2", DEVICES_DIR), ("+C", DEVICES_DIR), ("-D2", MAKER), ("-C", MAKER)]),
    ("no value: both upgraded over the control's default", None,
     [("+C", DEVICES_DIR), ("+D", DEVICES_DIR), ("+C2", DEVICES_DIR), ("+D2", DEVICES_DIR), ("-C2", DEVICES_DIR),
      ("-D2", None)]),
    ("the maker's software sets its value while the devices are installed: it stays", None,
     [("+D", DEVICES_DIR), ("maker", MAKER), ("-D", MAKER)]),
    ("the maker's software sets its value over the control's default: it stays", None,
     [("+C", DEVICES_DIR), ("maker", MAKER), ("-C", MAKER)]),
    ("a repair writes nothing over the maker's value", MAKER,
     [("+C", MAKER), ("+D", DEVICES_DIR), ("repair C", DEVICES_DIR), ("-D", MAKER), ("repair C", MAKER),
      ("-C", MAKER)]),
]


class SettingTest:
    def __init__(self, args, prefix):
        self.args = args
        self.prefix = prefix
        self.packages = {}

    def build(self):
        version = package.product_version(self.args.version_header)
        self.packages = {"C": self.args.control_package, "D": self.args.devices_package}
        out = os.path.join(self.args.work, "later")
        later = later_version(version)
        subprocess.run(package_command(self.args, later, out), check=True, stdout=subprocess.DEVNULL)
        self.packages["C2"] = os.path.join(out, "zorActiveX-%s.msi" % later)
        self.packages["D2"] = os.path.join(out, "zorActiveX-devices-%s.msi" % later)

    def reg(self, *args):
        return self.prefix.run(["reg"] + list(args) + ["/reg:32"])

    def setting(self):
        status, out, _ = self.reg("query", SETTING, "/v", "FILELOCALE")
        if status != 0:
            return None
        line = next(line for line in out.splitlines() if line.strip().startswith("FILELOCALE"))
        return line.split("REG_SZ", 1)[1].strip()

    def set_maker_value(self):
        status, out, err = self.reg("add", SETTING, "/v", "FILELOCALE", "/t", "REG_SZ", "/d", MAKER, "/f")
        check(status == 0, "reg add: %s%s" % (out, err))

    def act(self, action):
        if action == "maker":
            return self.set_maker_value()
        verb, name = action.split(" ") if " " in action else (action[0], action[1:])
        path = "Z:" + os.path.abspath(self.packages[name]).replace("/", "\\")
        arguments = {"+": ["/i", path], "-": ["/x", path],
                     "repair": ["/i", path, "REINSTALL=ALL", "REINSTALLMODE=amus"]}[verb]
        status = self.prefix.run(["msiexec"] + arguments + ["/qn"])[0]
        check(status == 0, "msiexec %s answered %d" % (" ".join(arguments), status))

    def vendor_keys(self, without_setting):
        """{key: its values} of the keys below the vendor's key, which is all the packages' install actions
        touch (the install test checks the rest of the hive), as reg.exe lists them: quicker than a snapshot of
        the hive, which needs the prefix's server to end. `without_setting` leaves out the setting's keys."""
        status, out, _ = self.reg("query", VENDOR, "/s")
        keys = {}
        for line in out.splitlines() if status == 0 else []:
            if line.startswith("HKEY_"):
                key = keys.setdefault(line.split("\\", 1)[1].lower(), {})
            elif line.strip():
                name, kind, *data = line.strip().split("    ")
                key[name] = (kind, "    ".join(data))
        return {k: v for k, v in keys.items() if not (without_setting and k in SETTING_PATH)}

    def run_case(self, name, maker, steps):
        print("-- " + name, flush=True)
        if maker:
            self.set_maker_value()
        # Where the maker's software sets its value during the case, the value is left; the rest must go.
        maker_left_value = maker is None and steps[-1][1] is not None
        before = self.vendor_keys(maker_left_value)
        for action, expected in steps:
            self.act(action)
            value = self.setting()
            check(value == expected, "%s: after %s the setting is %r, not %r" % (name, action, value, expected))
        changed, removed = winereg.changes(before, self.vendor_keys(maker_left_value))
        check(not changed and not removed, "%s: the vendor's keys are as before the case; left or changed:\n%s\n"
              "removed: %s" % (name, describe(changed), removed))
        self.reg("delete", VENDOR, "/f")

    def run(self):
        self.build()
        self.prefix.create()
        for name, maker, steps in CASES:
            self.run_case(name, maker, steps)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("control-package", "devices-package", "registration", "control", "bridge", "tav", "oath", "mek",
                 "updater", "setting-owners", "version-header", "work"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    prefix = WinePrefix(os.path.join(args.work, "prefix"))
    status = 0
    try:
        SettingTest(args, prefix).run()
        print("setting test ok")
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        status = 1
    finally:
        prefix.close()
    return status


if __name__ == "__main__":
    sys.exit(main())
