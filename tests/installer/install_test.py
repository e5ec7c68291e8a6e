#!/usr/bin/env python3
"""The packages installed, used, repaired, upgraded and removed in a fresh Wine
prefix of the test's own; the control's own registration compared with the
package's at the end.

The installer's exit codes say little under Wine (modulo 256, and removing a
product that is not installed answers 0), so every step is checked by the
state it leaves: files, and the machine hive's keys in the 32-bit view.
"""

import argparse
import filecmp
import glob
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "installer"))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from checks import Failure, check  # noqa: E402
import layout  # noqa: E402
import package  # noqa: E402
import winereg  # noqa: E402
from wineprefix import PROGRAM_FILES_X86, WinePrefix  # noqa: E402

CONTROL_DIR = PROGRAM_FILES_X86 + "\\".join(layout.CONTROL_FOLDER) + "\\"
DEVICES_DIR = PROGRAM_FILES_X86 + "\\".join(layout.DEVICES_FOLDER) + "\\"
VENDOR_DIR = PROGRAM_FILES_X86 + layout.DEVICES_FOLDER[0]
# Where the installer keeps its own records of what it installed.
INSTALLER_RECORDS = ("software\\classes\\installer\\", "software\\microsoft\\windows\\currentversion\\installer\\",
                     "software\\microsoft\\windows\\currentversion\\uninstall\\")
SETTINGS_KEY = layout.SETTINGS_KEY.lower()
BINUTILS = "i686-w64-mingw32-"
NATIVE_HOST_KEYS = tuple(key.lower() for key in layout.NATIVE_HOST_KEYS)
# Each browser's key (lower case) and the installed manifest it must name.
NATIVE_HOST_MANIFESTS = {key.lower(): CONTROL_DIR + name for key, (_, name) in layout.NATIVE_HOST_KEYS.items()}
# The setting's key and the install actions' records of it, with the keys above them that they make.
SETTING_KEYS = tuple(sorted({"\\".join(key.lower().split("\\")[:depth])
                             for key in (layout.SETTINGS_KEY,) + layout.SETTING_RECORD_KEYS
                             for depth in range(2, key.count("\\") + 2)}))


def binutils(tool, *args):
    return subprocess.run([BINUTILS + tool] + list(args), capture_output=True, text=True, check=True).stdout


def debug_link(path):
    """The name and checksum of the debug file that the binary at `path` links to; None without a link."""
    with tempfile.TemporaryDirectory() as folder:
        dumped = os.path.join(folder, "link")
        try:
            binutils("objcopy", "--dump-section", ".gnu_debuglink=" + dumped, path, os.path.join(folder, "copy"))
        except subprocess.CalledProcessError:
            return None
        with open(dumped, "rb") as f:
            link = f.read()
    return link[:link.index(b"\0")].decode("utf-8"), struct.unpack("<I", link[-4:])[0]


def export_address(path, name):
    """The address at which the DLL at `path` exports `name`, at its preferred base: what a crash report gives."""
    dump = binutils("objdump", "-p", path)
    base = int(dump.split("ImageBase", 1)[1].split()[0], 16)
    addresses = [int(line.split()[-3], 16) for line in dump.splitlines() if line.strip().endswith("Export RVA")]
    table = dump.split("[Ordinal/Name Pointer] Table", 1)[1].splitlines()
    ordinals = {line.split("]", 1)[1].strip(): int(line.split("]", 1)[0].strip(" \t[")) for line in table
                if line.strip().startswith("[")}
    return base + addresses[ordinals[name]]


def package_command(args, version, out_dir):
    """package.py making both packages of `version` from the test's binaries into out_dir."""
    return [sys.executable, os.path.join(ROOT, "installer", "package.py"),
            "--registration", args.registration, "--control", args.control, "--bridge", args.bridge,
            "--tav", args.tav, "--oath", args.oath, "--mek", args.mek, "--updater", args.updater,
            "--setting-owners", args.setting_owners,
            "--version-header", args.version_header, "--version", version, "--out-dir", out_dir]


def later_version(version):
    parts = version.split(".")
    return ".".join(parts[:-1] + [str(int(parts[-1]) + 1)])


def step(text):
    print("-- " + text, flush=True)


def describe(keys):
    return "\n".join("  %s %s" % (k, keys[k]) for k in sorted(keys, key=str.lower)) or "  (none)"


def check_same_registration(expected, actual, what):
    check(actual == expected, "%s; differs:\n%s" % (what, describe(winereg.changes(expected, actual)[0])))


def registration(machine, baseline):
    """What the packages added to the machine hive, without the installer's records."""
    changed, _ = winereg.changes(baseline, machine)
    return {k: v for k, v in changed.items() if not k.lower().startswith(INSTALLER_RECORDS)}


def uninstall_entries(machine):
    """{display name: display version} of the installed products."""
    prefix = "software\\microsoft\\windows\\currentversion\\uninstall\\"
    entries = {}
    for key, values in machine.items():
        if key.lower().startswith(prefix) and "DisplayName" in values:
            entries.setdefault(values["DisplayName"][1], []).append(values.get("DisplayVersion", ("", ""))[1])
    return entries


def frame(message):
    """A native-messaging frame: the length in 4 bytes, little-endian, then the UTF-8 JSON."""
    data = json.dumps(message).encode("utf-8")
    return struct.pack("<I", len(data)) + data


def read_frames(data):
    messages = []
    while len(data) >= 4:
        (size,) = struct.unpack("<I", data[:4])
        messages.append(json.loads(data[4:4 + size].decode("utf-8")))
        data = data[4 + size:]
    return messages


class Display:
    """A virtual display of the test's own, for the page host's windows."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                         "-nolisten", "tcp"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=30)


class InstallTest:
    def __init__(self, args, prefix):
        self.args = args
        self.prefix = prefix
        self.packages = {}
        self.user_files = {}
        self.updater_run = False

    def windows_path(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def msiexec(self, *args):
        return self.prefix.run(["msiexec"] + list(args))[0]

    def msiexec_ok(self, *args):
        """An installer run that must succeed; its effect is checked by the caller."""
        status = self.msiexec(*args)
        check(status == 0, "msiexec %s answered %d" % (" ".join(args), status))

    def build_packages(self, version, out_dir):
        subprocess.run(package_command(self.args, version, out_dir), check=True, stdout=subprocess.DEVNULL)
        return (os.path.join(out_dir, "zorActiveX-%s.msi" % version),
                os.path.join(out_dir, "zorActiveX-devices-%s.msi" % version))

    # The user's own files: token files of two origins, as an earlier page left them.
    def make_user_files(self):
        users = [d for d in glob.glob(os.path.join(self.prefix.path, "drive_c", "users", "*"))
                 if os.path.basename(d) != "Public" and os.path.isdir(os.path.join(d, "AppData"))]
        check(len(users) == 1, "one user folder in the prefix: %s" % users)
        tokens = os.path.join(users[0], "AppData", "LocalLow", "Orvex", "webapi", "ZOR_tokens")
        for origin, name, content in (("bank.example", "token-1", b"\x01sealed token\x00\xff"),
                                      ("shop.example", "token-2", b"another sealed token\n")):
            os.makedirs(os.path.join(tokens, origin), exist_ok=True)
            path = os.path.join(tokens, origin, name)
            with open(path, "wb") as f:
                f.write(content)
            self.user_files[path] = content

    def check_user_files(self, when):
        for path, content in self.user_files.items():
            check(os.path.isfile(path), "%s: the user's %s is there" % (when, path))
            with open(path, "rb") as f:
                check(f.read() == content, "%s: the user's %s is unchanged" % (when, path))

    def check_shipped_binary(self, path, windows, when):
        """A binary without debug information, linked to its debug file in the symbols archive, with which an
        address of the installed binary reads as the source line it came from."""
        sections = binutils("objdump", "-h", path)
        check(".debug_" not in sections, "%s: %s carries no debug information" % (when, windows))
        link = debug_link(path)
        check(link is not None, "%s: %s links to its debug file" % (when, windows))
        name, checksum = link
        with zipfile.ZipFile(self.args.symbols) as symbols:
            check(name in symbols.namelist(), "%s: the symbols archive has %s, which %s names" % (when, name, windows))
            debug = symbols.read(name)
        check(zlib.crc32(debug) == checksum, "%s: %s is the debug file of %s (its checksum)" % (when, name, windows))
        if not windows.endswith(layout.CONTROL_FILE):
            return
        with tempfile.NamedTemporaryFile(suffix=".debug") as f:
            f.write(debug)
            f.flush()
            line = binutils("addr2line", "-e", f.name, "0x%x" % export_address(path, "DllGetClassObject"))
        check(os.path.join("source", "module", "ModuleExports.cpp") in line,
              "%s: the address of %s's DllGetClassObject read with its debug file: %r" % (when, windows, line))

    def check_files(self, devices, when):
        binaries = {CONTROL_DIR + layout.CONTROL_FILE, CONTROL_DIR + layout.BRIDGE_FILE}
        if devices:
            binaries |= {DEVICES_DIR + "tav.dll", DEVICES_DIR + "zorMek.dll", DEVICES_DIR + layout.UPDATER_FILE}
            oath = self.prefix.unix_path(DEVICES_DIR + "oath.vlet")
            check(os.path.isfile(oath) and filecmp.cmp(oath, self.args.oath, shallow=False),
                  "%s: the shipped OATH package is installed" % when)
        for windows in sorted(binaries):
            path = self.prefix.unix_path(windows)
            check(os.path.isfile(path), "%s: %s is installed" % (when, windows))
            self.check_shipped_binary(path, windows, when)
        if not devices:
            check(not os.path.exists(self.prefix.unix_path(DEVICES_DIR)), "%s: no devices folder" % when)
        self.check_host_manifest(when)

    def check_host_manifest(self, when):
        """The browsers' manifests of the native host (Chrome's and Edge's, Firefox's): each its template's, with
        the program beside it."""
        for template, name in layout.HOST_MANIFESTS:
            path = self.prefix.unix_path(CONTROL_DIR + name)
            check(os.path.isfile(path), "%s: the native host's manifest %s is installed" % (when, name))
            with open(template, encoding="utf-8") as f:
                expected = dict(json.load(f), path=layout.BRIDGE_FILE)
            with open(path, encoding="utf-8") as f:
                check(json.load(f) == expected, "%s: the native host's manifest %s names %s beside it" %
                      (when, name, layout.BRIDGE_FILE))
        # Firefox finds its own form of the manifest, which allows the extension by its gecko id.
        firefox = NATIVE_HOST_MANIFESTS.get("software\\mozilla\\nativemessaginghosts\\com.orvex.webapi.zor")
        check(firefox is not None, "%s: a key for Firefox: %s" % (when, sorted(NATIVE_HOST_MANIFESTS)))
        with open(os.path.join(ROOT, "extension", "manifest.json"), encoding="utf-8") as f:
            gecko_id = json.load(f)["browser_specific_settings"]["gecko"]["id"]
        with open(self.prefix.unix_path(firefox), encoding="utf-8") as f:
            check(json.load(f).get("allowed_extensions") == [gecko_id],
                  "%s: Firefox's manifest allows the extension %s" % (when, gecko_id))

    def check_installed(self, baseline, devices, version, when):
        """Files, the install-folder setting and the registration; the registration found is returned."""
        self.check_files(devices, when)
        machine = self.prefix.machine()
        products = uninstall_entries(machine)
        check(products.get("Orvex Web API ZOR control") == [version],
              "%s: the control %s is installed once: %s" % (when, version, products))
        expected_devices = [version] if devices else None
        check(products.get("Orvex Web API simulated devices (test doubles)") == expected_devices,
              "%s: the simulated devices %s: %s" % (when, expected_devices, products))
        added = registration(winereg.software(machine), baseline)
        settings = {k: v for k, v in added.items() if k.lower() == SETTINGS_KEY}
        check(list(settings.values()) == [{"FILELOCALE": ("REG_SZ", DEVICES_DIR)}],
              "%s: FILELOCALE names the devices folder, per machine in the 32-bit view:\n%s" %
              (when, describe(settings)))
        hosts = {k.lower(): v for k, v in added.items() if k.lower() in NATIVE_HOST_KEYS}
        check(hosts == {key: {"": ("REG_SZ", manifest)} for key, manifest in NATIVE_HOST_MANIFESTS.items()},
              "%s: each browser's native host key names the manifest, in the 32-bit view:\n%s" %
              (when, describe(hosts)))
        return {k: v for k, v in added.items() if k.lower() not in SETTING_KEYS + NATIVE_HOST_KEYS}

    def check_page(self, devices, when):
        self.prefix.env["ZOR_INSTALLED_DEVICES"] = "1" if devices else "0"
        self.prefix.env["ZOR_UPDATER_RUN"] = "1" if self.updater_run else "0"
        status, out, err = self.prefix.run(
            [self.args.host, "--registered", "--no-window",
             "--include", os.path.join(ROOT, "tests", "pages", "lib", "check.js"),
             "--include", os.path.join(ROOT, "tests", "pages", "agent_support.js"),
             os.path.join(HERE, "installed_flow.js")], timeout=120)
        check(status == 0 and out.endswith("installed flow ok\n") and "zorhost: warning" not in err,
              "%s: the page through the registered class ended %d:\n%s%s" % (when, status, out, err))

    def check_bridge(self, when):
        """The installed native host, started as a browser starts it (no options), opens a page with the control
        beside it and answers a call."""
        requests = [{"type": "open", "page": "1:0", "url": "https://bank.example/login"},
                    {"type": "call", "id": 1, "method": "getVersion", "args": []}, {"type": "close"}]
        frames = b"".join(frame(r) for r in requests)
        done = subprocess.run(["wine", CONTROL_DIR + layout.BRIDGE_FILE, "chrome-extension://x/"], env=self.prefix.env,
                              input=frames, capture_output=True, timeout=120)
        answers = read_frames(done.stdout)
        check(done.returncode == 0 and answers == [{"type": "opened", "page": "1:0"},
                                                   {"type": "result", "id": 1, "value": self.args.version}],
              "%s: the installed native host ended %d, answering %r\n%s" %
              (when, done.returncode, answers, done.stderr.decode("utf-8", "replace")))

    def check_removed(self, baseline, baseline_user, when):
        machine = winereg.software(self.prefix.machine())
        changed, removed = winereg.changes(baseline, machine)
        # The installer keeps its empty record folders, as it does on Windows.
        changed = {k: v for k, v in changed.items() if v or not k.lower().startswith(INSTALLER_RECORDS)}
        check(not changed and not removed,
              "%s: the machine hive (32-bit view) is as before the install; left or changed:\n%s\nremoved: %s" %
              (when, describe(changed), removed))
        _, user_removed = winereg.changes(baseline_user, self.prefix.user())
        check(not user_removed, "%s: no user key removed: %s" % (when, user_removed))
        check(not os.path.exists(self.prefix.unix_path(VENDOR_DIR)), "%s: %s is gone" % (when, VENDOR_DIR))
        self.check_user_files(when)

    def run(self):
        version = self.args.version
        control, devices = self.args.control_package, self.args.devices_package
        self.prefix.env["ZOR_PRODUCT_VERSION"] = version

        step("fresh prefix")
        self.prefix.create()
        self.make_user_files()
        baseline = winereg.software(self.prefix.machine())
        baseline_user = self.prefix.user()

        step("the control alone: registered, the setting written, the native host beside it, no agent library yet")
        self.msiexec_ok("/i", self.windows_path(control), "/qn")
        control_only = self.check_installed(baseline, False, version, "control installed")
        self.check_page(False, "control installed")
        self.check_bridge("control installed")

        step("the simulated devices in the folder the setting names")
        self.msiexec_ok("/i", self.windows_path(devices), "/qn")
        installed = self.check_installed(baseline, True, version, "both installed")
        check_same_registration(control_only, installed, "both installed: the devices package registers nothing")
        self.check_page(True, "both installed, the updater never ran")
        step("the first run recorded with the command the devices package installs")
        self.prefix.run([DEVICES_DIR + layout.UPDATER_FILE, "run"], check=True)
        self.updater_run = True
        self.check_page(True, "both installed")
        self.check_user_files("both installed")

        step("repair puts back a removed library and a removed registration value")
        os.remove(self.prefix.unix_path(DEVICES_DIR + "tav.dll"))
        os.remove(self.prefix.unix_path(CONTROL_DIR + layout.CONTROL_FILE))
        inproc = [k for k in installed if k.lower().endswith("\\inprocserver32")]
        check(len(inproc) == 1, "one in-process server key: %s" % inproc)
        self.prefix.run(["reg", "delete", "HKLM\\" + inproc[0], "/ve", "/f", "/reg:32"], check=True)
        # Wine's msiexec /f repairs nothing (it answers 1); a reinstall of everything is the same repair.
        for msi in (devices, control):
            self.msiexec_ok("/i", self.windows_path(msi), "REINSTALL=ALL", "REINSTALLMODE=amus", "/qn")
        repaired = self.check_installed(baseline, True, version, "repaired")
        check_same_registration(installed, repaired, "repaired: the registration as installed")
        self.check_page(True, "repaired")
        self.check_user_files("repaired")

        step("upgrade to a later version of both packages")
        later = self.args.later_version
        later_control, later_devices = self.build_packages(later, os.path.join(self.args.work, "later"))
        self.msiexec_ok("/i", self.windows_path(later_control), "/qn")
        self.msiexec_ok("/i", self.windows_path(later_devices), "/qn")
        upgraded = self.check_installed(baseline, True, later, "upgraded")
        check_same_registration(installed, upgraded, "upgraded: the same registration")
        self.check_page(True, "upgraded")
        self.check_user_files("upgraded")

        step("the earlier version does not go over the later one")
        check(self.msiexec("/i", self.windows_path(control), "/qn") != 0, "installing the earlier control fails")
        self.check_installed(baseline, True, later, "after installing the earlier control")

        step("removal: every file and key the packages added is gone, the user's files stay")
        self.msiexec_ok("/x", self.windows_path(later_devices), "/qn")
        self.check_files(False, "devices removed")
        self.msiexec_ok("/x", self.windows_path(later_control), "/qn")
        self.check_removed(baseline, baseline_user, "both removed")

        step("the control's own registration (regsvr32) writes what the package wrote")
        dll = CONTROL_DIR + layout.CONTROL_FILE
        os.makedirs(self.prefix.unix_path(CONTROL_DIR))
        shutil.copyfile(self.args.control, self.prefix.unix_path(dll))
        self.prefix.run(["regsvr32", "/s", dll], check=True)
        self_registered = registration(winereg.software(self.prefix.machine()), baseline)
        check(self_registered == installed,
              "regsvr32 and the package write the same keys and values; only regsvr32:\n%s\nonly the package:\n%s" %
              (describe({k: v for k, v in self_registered.items() if installed.get(k) != v}),
               describe({k: v for k, v in installed.items() if self_registered.get(k) != v})))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("control-package", "devices-package", "symbols", "registration", "control", "bridge", "tav", "oath",
                 "mek", "updater",
                 "setting-owners", "version-header", "host", "work"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--keep", action="store_true", help="keep the prefix for a look afterwards")
    args = parser.parse_args()
    args.version = package.product_version(args.version_header)
    args.later_version = later_version(args.version)

    os.makedirs(args.work, exist_ok=True)
    display = Display()
    prefix = WinePrefix(os.path.join(args.work, "prefix"), display.name)
    status = 0
    try:
        InstallTest(args, prefix).run()
        print("install test ok")
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        status = 1
    finally:
        prefix.close(keep=args.keep)
        display.close()
    if prefix.server_running():
        print("FAILED: a Wine server of the test's prefix is still running", file=sys.stderr)
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
