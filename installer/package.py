#!/usr/bin/env python3
"""Writes zorActiveX-VERSION.msi (the control) and zorActiveX-devices-VERSION.msi
(the simulated devices) with wixl, and zorActiveX-VERSION-symbols.zip.

The packages ship their programs and libraries without debug information;
each carries a link (its name and checksum) to the debug file that
zorActiveX-VERSION-symbols.zip keeps, with which an address from a user's
machine is read as a source line.

The control's registration rows are what its own registration wrote
(harvest.py), with the install folder as the package names it; the version is
that of source/control/ProductVersion.h unless --version names another (the
upgrade tests build a later one).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import uuid
import zipfile
from xml.sax.saxutils import quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layout  # noqa: E402
from wineprefix import PROGRAM_FILES_X86  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
INDENT = " " * 14
# Components of folders only get their ids from the folder's id, the same in every version.
COMPONENT_NAMESPACE = uuid.UUID("9B3F6D21-4C8E-4A57-B0E2-7D15C9A3F684")


def product_version(header):
    with open(header, encoding="utf-8") as f:
        m = re.search(r'kProductVersion\[\]\s*=\s*"([0-9]+(?:\.[0-9]+){2})"', f.read())
    if not m:
        sys.exit("package: no kProductVersion in " + header)
    return m.group(1)


def formatted(text):
    """Text that the installer's formatting gives back unchanged."""
    text = text.replace("[", "\x00").replace("]", "[\\]]").replace("\x00", "[\\[]")
    return "#" + text if text.startswith("#") else text


def registration_rows(harvest):
    """One RegistryValue per value, and for each key without values a row that makes the key at install and
    removes it at uninstall (Wine's installer leaves a key of the "+" kind behind)."""
    installed_at = harvest["installed_at"]
    if not installed_at.startswith(PROGRAM_FILES_X86):
        sys.exit("package: registration harvested outside the program files folder: " + installed_at)

    def placed(text):
        return formatted(text).replace(formatted(PROGRAM_FILES_X86), "[ProgramFilesFolder]")

    rows = []
    for key in sorted(harvest["keys"], key=str.lower):
        values = harvest["keys"][key]
        common = 'Root="HKLM" Key=%s' % quoteattr(formatted(key))
        if not values:
            rows.append('<RegistryValue %s Name="*" Type="string" Value=""/>' % common)
        for name in sorted(values, key=str.lower):
            kind, value = values[name]
            named = "" if name == "" else " Name=%s" % quoteattr(formatted(name))
            if kind == "REG_SZ":
                rows.append('<RegistryValue %s%s Type="string" Value=%s/>' % (common, named, quoteattr(placed(value))))
            elif kind == "REG_DWORD":
                rows.append('<RegistryValue %s%s Type="integer" Value="%d"/>' % (common, named, value))
            else:
                sys.exit("package: no row for %s value %r of %s" % (kind, name, key))
    return "\n".join(INDENT + r for r in rows)


def devices_folder_ids():
    """Directory ids of the device maker's folders below the vendor's, the innermost last."""
    count = len(layout.DEVICES_FOLDER) - 1
    return ["Devices%d" % depth for depth in range(count - 1)] + ["DevicesFolder"]


def devices_directories(inner, removals):
    """The device maker's folders below the vendor's, the innermost holding `inner`; with `removals`, each
    folder above the innermost is removed at uninstall once empty (the installer removes only the folders of
    the files it removes)."""
    names = layout.DEVICES_FOLDER[1:]
    lines = []
    for depth, (name, ident) in enumerate(zip(names, devices_folder_ids())):
        lines.append(" " * (10 + 2 * depth) + '<Directory Id="%s" Name=%s>' % (ident, quoteattr(name)))
        if removals and depth < len(names) - 1:
            lines.append(" " * (12 + 2 * depth) + folder_removal(ident))
    lines += [" " * (10 + 2 * len(names)) + line for line in inner]
    for depth in reversed(range(len(names))):
        lines.append(" " * (10 + 2 * depth) + "</Directory>")
    return "\n".join(lines)


def folder_removal(directory):
    """A component of `directory` that removes it at uninstall when it is empty."""
    return '<Component Id="Remove%s" Guid="{%s}"><RemoveFolder Id="Remove%s" On="uninstall"/></Component>' % (
        directory, uuid.uuid5(COMPONENT_NAMESPACE, directory), directory)


def source(path, out_dir):
    """A file's path as wixl takes it: relative to the folder of the source it builds."""
    return os.path.relpath(os.path.abspath(path), os.path.abspath(out_dir))


def devices_components(tav, oath, mek, updater):
    components = (
        ("AgentLibrary", "{8A3E5C17-2D64-4B09-A7F1-C05E93B6D248}", "tav.dll", tav),
        ("OathPackage", "{F17B2D90-6C3E-4A85-9D24-7E1A0C5B3F86}", "oath.vlet", oath),
        ("DisplayLibrary", "{3C9D0A6B-E842-4F17-B5D3-96A27E0C1B54}", "zorMek.dll", mek),
        ("UpdaterStandIn", "{4D7E2B91-0C58-4F3A-9B16-E27A5C8D0F39}", layout.UPDATER_FILE, updater),
    )
    return ['<Component Id="%s" Guid="%s"><File Id=%s Name=%s Source=%s KeyPath="yes"/></Component>' %
            (ident, guid, quoteattr(name), quoteattr(name), quoteattr(source))
            for ident, guid, name, source in components]


def host_manifest(template, name, out_dir):
    """The native host's manifest for the install folder, from `template`, written into out_dir as `name`. On
    Windows the browsers take a path relative to the manifest's folder, so the manifest need not know where it is
    installed."""
    with open(template, encoding="utf-8") as f:
        manifest = json.load(f)
    manifest["path"] = layout.BRIDGE_FILE
    path = os.path.join(out_dir, name)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=2)
        f.write("\n")
    return path


def host_manifest_files(out_dir):
    """A File row per manifest (Chrome and Edge share one, Firefox has its own form)."""
    return "\n".join(INDENT + '<File Id=%s Name=%s Source=%s%s/>' % (
        quoteattr("HostManifest%d" % number), quoteattr(name),
        quoteattr(source(host_manifest(template, name, out_dir), out_dir)), ' KeyPath="yes"' if number == 0 else "")
        for number, (template, name) in enumerate(layout.HOST_MANIFESTS))


def native_host_rows():
    """Each browser's key of the native host; its default value is the path of that browser's manifest."""
    return "\n".join(INDENT + '<RegistryValue Root="HKLM" Key=%s Type="string" Value=%s/>' %
                     (quoteattr(formatted(key)), quoteattr("[ControlFolder]" + formatted(name)))
                     for key, (_, name) in layout.NATIVE_HOST_KEYS.items())


OBJCOPY = "i686-w64-mingw32-objcopy"
PRODUCT_NAME = "Orvex Web API ZOR control"


def symbols_archive(out_dir, version):
    return os.path.join(out_dir, "zorActiveX-%s-symbols.zip" % version)


def shipped_binaries(binaries, work, archive):
    """Each (name, built path) without its debug information, as the packages ship it, linked to NAME.debug,
    which goes into `archive`; answers {name: shipped path}."""
    folder = os.path.join(work, "shipped")
    os.makedirs(folder, exist_ok=True)
    shipped = {}
    partial = archive + ".partial"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as symbols:
        for name, built in binaries:
            debug = os.path.join(folder, name + ".debug")
            shipped[name] = os.path.join(folder, name)
            # The binary's own time stands in the files objcopy writes, so that the same build gives the same
            # debug files, whichever package of it a crash comes from.
            env = dict(os.environ, SOURCE_DATE_EPOCH=str(int(os.stat(built).st_mtime)))
            try:
                subprocess.run([OBJCOPY, "--only-keep-debug", built, debug], check=True, env=env)
                subprocess.run([OBJCOPY, "--strip-all", "--add-gnu-debuglink=" + debug, built, shipped[name]],
                               check=True, env=env)
            except FileNotFoundError:
                sys.exit("package: %s is not installed (mingw-w64's binutils)" % OBJCOPY)
            symbols.write(debug, name + ".debug")
    os.replace(partial, archive)
    return shipped


class Signer:
    """Authenticode signatures with the deployer's own certificate: a PKCS#12 file named by ZOR_SIGN_PKCS12, its
    password in ZOR_SIGN_PASSWORD, and an optional RFC 3161 timestamp server in ZOR_SIGN_TIMESTAMP. The
    password reaches the signing tool in a file only this user can read, never on a command line, and is never
    printed."""

    def __init__(self, pkcs12, password, timestamp):
        self.pkcs12 = pkcs12
        self.password = password
        self.timestamp = timestamp

    @staticmethod
    def from_environment():
        pkcs12 = os.environ.get("ZOR_SIGN_PKCS12", "")
        if not pkcs12:
            print("package: no signing certificate (ZOR_SIGN_PKCS12): the packages and their binaries are unsigned",
                  file=sys.stderr)
            return None
        if not os.path.isfile(pkcs12):
            sys.exit("package: ZOR_SIGN_PKCS12 names no file: " + pkcs12)
        return Signer(pkcs12, os.environ.get("ZOR_SIGN_PASSWORD", ""), os.environ.get("ZOR_SIGN_TIMESTAMP", ""))

    def sign(self, path, description):
        with tempfile.TemporaryDirectory() as private:
            secret = os.path.join(private, "password")
            with os.fdopen(os.open(secret, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "w") as f:
                f.write(self.password)
            signed = os.path.join(private, "signed")
            command = ["osslsigncode", "sign", "-pkcs12", self.pkcs12, "-readpass", secret, "-h", "sha256",
                       "-n", description, "-in", path, "-out", signed]
            if self.timestamp:
                command += ["-ts", self.timestamp]
            try:
                done = subprocess.run(command, capture_output=True, text=True)
            except FileNotFoundError:
                sys.exit("package: osslsigncode is not installed (scripts/setup installs it)")
            if done.returncode != 0:
                output = done.stdout + done.stderr
                if self.password:
                    output = output.replace(self.password, "***")
                sys.exit("package: signing %s failed:\n%s" % (path, output))
            os.replace(signed, path)


# The install actions on the device maker's setting (setting-owners/SettingOwners.h), which wixl cannot write: a
# DLL in the package's Binary table, run in the installer's script without impersonation (deferred, 1 + 1024 +
# 2048), each given the devices' folder through the property of its name (51). Removal actions run before the
# registry and files go; those of an upgrade's removal do not run, so that the later version finds the record.
ACTIONS_BINARY = "SettingOwners"
INSTALLING = ("NOT Installed", 5001)
REMOVING = ('REMOVE~="ALL" AND NOT UPGRADINGPRODUCTCODE', 2500)


def add_install_actions(msi, dll, work, install, remove):
    """Adds the DLL and its two actions, `install` given [DevicesFolder] and `remove` given nothing, to msi."""
    tables = os.path.join(work, "install-actions-" + os.path.splitext(os.path.basename(msi))[0])
    os.makedirs(os.path.join(tables, "Binary"), exist_ok=True)
    shutil.copyfile(dll, os.path.join(tables, "Binary", ACTIONS_BINARY + ".ibd"))
    idt = os.path.join(tables, "Binary.idt")
    with open(idt, "w", encoding="ascii") as f:
        f.write("Name\tData\ns72\tv0\nBinary\tName\n%s\t%s.ibd\n" % (ACTIONS_BINARY, ACTIONS_BINARY))
    (when_installing, installing_at), (when_removing, removing_at) = INSTALLING, REMOVING
    rows = [("CustomAction", (install + "Data", 51, install, "[DevicesFolder]")),
            ("CustomAction", (install, 3073, ACTIONS_BINARY, install)),
            ("CustomAction", (remove, 3073, ACTIONS_BINARY, remove)),
            ("InstallExecuteSequence", (install + "Data", when_installing, installing_at)),
            ("InstallExecuteSequence", (install, when_installing, installing_at + 1)),
            ("InstallExecuteSequence", (remove, when_removing, removing_at))]
    columns = {"CustomAction": ("Action", "Type", "Source", "Target"),
               "InstallExecuteSequence": ("Action", "Condition", "Sequence")}
    # msibuild finds a table's streams from the folder it runs in.
    command = ["msibuild", os.path.abspath(msi), "-i", os.path.basename(idt)]
    for table, values in rows:
        command += ["-q", "INSERT INTO `%s` (%s) VALUES (%s)" % (
            table, ", ".join("`%s`" % c for c in columns[table]),
            ", ".join(str(v) if isinstance(v, int) else "'%s'" % v.replace("'", "''") for v in values))]
    try:
        subprocess.run(command, cwd=tables, check=True)
    except FileNotFoundError:
        sys.exit("package: msibuild is not installed (msitools; scripts/setup installs it)")


def fill(template, replacements):
    with open(os.path.join(HERE, template), encoding="utf-8") as f:
        text = f.read()
    for name, value in replacements.items():
        text = text.replace("@%s@" % name, value)
    left = re.findall(r"@[A-Z_]+@", text)
    if left:
        sys.exit("package: %s: nothing for %s" % (template, ", ".join(left)))
    return text


def build(wxs_text, wxs_path, msi_path):
    with open(wxs_path, "w", encoding="utf-8") as f:
        f.write(wxs_text)
    try:
        subprocess.run(["wixl", "-a", "x86", "-o", os.path.abspath(msi_path), os.path.basename(wxs_path)],
                       cwd=os.path.dirname(os.path.abspath(wxs_path)), check=True)
    except FileNotFoundError:
        sys.exit("package: wixl is not installed (scripts/setup installs it)")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--registration", required=True, help="harvest.py's output")
    parser.add_argument("--control", required=True, help="zorActiveX.dll")
    parser.add_argument("--bridge", required=True, help="zorbridge.exe, the browsers' native host")
    parser.add_argument("--tav", required=True, help="the simulated agent library")
    parser.add_argument("--oath", required=True, help="the OATH applet package shipped with it")
    parser.add_argument("--mek", required=True, help="the simulated display library")
    parser.add_argument("--updater", required=True, help="the updater's stand-in, zorsim-updater.exe")
    parser.add_argument("--setting-owners", required=True, help="zorSettingOwners.dll, the packages' install actions")
    parser.add_argument("--version-header", required=True)
    parser.add_argument("--version")
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--wxs-dir", help="where the package sources go (default: --out-dir)")
    args = parser.parse_args()

    if layout.CONTROL_FOLDER[0] != layout.DEVICES_FOLDER[0] or len(layout.CONTROL_FOLDER) != 2:
        sys.exit("package: the control's folder and the devices' folder share the vendor's folder")
    version = args.version or product_version(args.version_header)
    with open(args.registration, encoding="utf-8") as f:
        harvest = json.load(f)
    common = {"VERSION": version, "VENDOR_FOLDER": quoteattr(layout.DEVICES_FOLDER[0])[1:-1],
              "VENDOR_FOLDER_REMOVAL": folder_removal("OrvexFolder")}
    wxs_dir = args.wxs_dir or args.out_dir
    for folder in (args.out_dir, wxs_dir):
        os.makedirs(folder, exist_ok=True)
    shipped = shipped_binaries(((layout.CONTROL_FILE, args.control), (layout.BRIDGE_FILE, args.bridge),
                                ("tav.dll", args.tav), ("zorMek.dll", args.mek), (layout.UPDATER_FILE, args.updater),
                                (layout.SETTING_OWNERS_FILE, args.setting_owners)),
                               wxs_dir, symbols_archive(args.out_dir, version))
    signer = Signer.from_environment()
    if signer:
        for path in shipped.values():
            signer.sign(path, PRODUCT_NAME)

    control = fill("zorActiveX.wxs.in", dict(common, **{
        "CONTROL_FOLDER": quoteattr(layout.CONTROL_FOLDER[1])[1:-1],
        "CONTROL_FILE": layout.CONTROL_FILE,
        "CONTROL_DLL": quoteattr(source(shipped[layout.CONTROL_FILE], wxs_dir))[1:-1],
        "BRIDGE_FILE": layout.BRIDGE_FILE,
        "BRIDGE_EXE": quoteattr(source(shipped[layout.BRIDGE_FILE], wxs_dir))[1:-1],
        "HOST_MANIFESTS": host_manifest_files(wxs_dir),
        "NATIVE_HOST_REGISTRATION": native_host_rows(),
        "REGISTRATION": registration_rows(harvest),
        "DEVICES_DIRECTORIES": devices_directories([], removals=False),
    }))
    devices = fill("devices.wxs.in", dict(common, **{
        "DEVICES_DIRECTORIES": devices_directories(
            devices_components(*(source(p, wxs_dir) for p in (shipped["tav.dll"], args.oath, shipped["zorMek.dll"],
                                                               shipped[layout.UPDATER_FILE]))),
            removals=True),
        "DEVICES_FOLDER_REFS": "\n".join('      <ComponentRef Id="Remove%s"/>' % ident
                                         for ident in ["OrvexFolder"] + devices_folder_ids()[:-1]),
    }))
    for stem, text, actions in (("zorActiveX-" + version, control, ("ClaimDefaultSetting", "ReleaseDefaultSetting")),
                                ("zorActiveX-devices-" + version, devices, ("SetDevicesSetting", "GiveBackSetting"))):
        msi = os.path.join(args.out_dir, stem + ".msi")
        build(text, os.path.join(wxs_dir, stem + ".wxs"), msi)
        add_install_actions(msi, shipped[layout.SETTING_OWNERS_FILE], wxs_dir, *actions)
        if signer:
            signer.sign(msi, PRODUCT_NAME)


if __name__ == "__main__":
    main()
