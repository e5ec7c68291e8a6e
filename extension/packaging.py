#!/usr/bin/env python3
"""The extension as the stores take it: a zip for the Chrome and Edge stores,
an .xpi for Firefox, both of the files the manifest names with the manifest at
the root; and beside them, for page authors, the page typings
(types/zor.d.ts), which the browser never loads. The manifest's version must
be the product's (source/control/ProductVersion.h): a package of another
version is not written."""

import argparse
import json
import os
import re
import shutil
import sys
import zipfile

EXTENSION = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(EXTENSION)
PRODUCT_VERSION_H = os.path.join(ROOT, "source", "control", "ProductVersion.h")
# A fixed time for every entry, so that the same sources give the same bytes.
ENTRY_TIME = (2020, 1, 1, 0, 0, 0)


def manifest():
    with open(os.path.join(EXTENSION, "manifest.json"), encoding="utf-8") as f:
        return json.load(f)


def product_version():
    with open(PRODUCT_VERSION_H, encoding="utf-8") as f:
        return re.search(r'kProductVersion\[\]\s*=\s*"([^"]+)"', f.read()).group(1)


def gecko_id():
    return manifest()["browser_specific_settings"]["gecko"]["id"]


def version_mismatch():
    """Why the manifest's version is not the product's, or None."""
    theirs, ours = manifest()["version"], product_version()
    if theirs == ours:
        return None
    return "extension/manifest.json has version %s, %s has %s" % (theirs, os.path.relpath(PRODUCT_VERSION_H, ROOT),
                                                                  ours)


def files():
    """The extension's files, relative to its folder: the manifest, the background's scripts and the modules
    they import, the content scripts."""
    m = manifest()
    background = m["background"]
    named = {"manifest.json", background["service_worker"], *background["scripts"]}
    named.update(js for script in m["content_scripts"] for js in script["js"])
    pending = list(named)
    while pending:
        with open(os.path.join(EXTENSION, pending.pop()), encoding="utf-8") as f:
            imported = re.findall(r'^import\s.*?from\s+"\./([^"]+)";', f.read(), re.M)
        for module in imported:
            if module not in named:
                named.add(module)
                pending.append(module)
    return sorted(named)


def write(path):
    """Writes the package to `path` (a .zip or an .xpi: the same contents)."""
    partial = path + ".partial"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as package:
        for name in files():
            entry = zipfile.ZipInfo(name, ENTRY_TIME)
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(EXTENSION, name), "rb") as f:
                package.writestr(entry, f.read())
    os.replace(partial, path)


def write_typings(out, version):
    """The page typings beside the packages, named for the version they declare."""
    path = os.path.join(out, "zorActiveX-extension-%s.d.ts" % version)
    shutil.copyfile(os.path.join(EXTENSION, "types", "zor.d.ts"), path)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True, help="the folder the packages go to")
    args = parser.parse_args()
    mismatch = version_mismatch()
    if mismatch:
        sys.exit("packaging: " + mismatch)
    version = product_version()
    for kind in ("zip", "xpi"):
        path = os.path.join(args.out, "zorActiveX-extension-%s.%s" % (version, kind))
        write(path)
        print(path)
    print(write_typings(args.out, version))
    return 0


if __name__ == "__main__":
    sys.exit(main())
