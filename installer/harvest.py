#!/usr/bin/env python3
"""Registers the control with regsvr32 in a fresh Wine prefix, at the place
the package installs it, and writes what that changed in the machine hive
(32-bit view) as JSON: the package's registration rows are made from this, so
that the package writes what the control's own registration writes."""

import argparse
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layout  # noqa: E402
import winereg  # noqa: E402
from wineprefix import PROGRAM_FILES_X86, WinePrefix  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dll", required=True)
    parser.add_argument("--work", required=True, help="folder for the prefix, removed afterwards")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    prefix = WinePrefix(os.path.join(args.work, "prefix"))
    try:
        prefix.create()
        folder = PROGRAM_FILES_X86 + "\\".join(layout.CONTROL_FOLDER)
        dll = folder + "\\" + layout.CONTROL_FILE
        os.makedirs(prefix.unix_path(folder), exist_ok=True)
        shutil.copyfile(args.dll, prefix.unix_path(dll))
        before = winereg.software(prefix.machine())
        prefix.run(["regsvr32", "/s", dll], check=True)
        changed, removed = winereg.changes(before, winereg.software(prefix.machine()))
    finally:
        prefix.close()
    if removed or not changed:
        sys.exit("harvest: registration removed %s and wrote %d keys" % (removed, len(changed)))
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump({"installed_at": dll, "keys": changed}, f, indent=1, sort_keys=True)


if __name__ == "__main__":
    main()
