#!/usr/bin/env python3
"""Compiles the guide's flows written in TypeScript (flows/, misuses.ts)
against the page typings with tsc (Debian's node-typescript) in strict mode.
Without tsc the test is not run (status 77), unless CI is set: there a
missing tsc fails. Usage: compile_typings.py PROJECT_FOLDER."""
import os
import shutil
import subprocess
import sys

NOT_RUN = 77


def ci_is_set():
    return os.environ.get("CI", "").strip().lower() not in ("", "0", "false")


def main(argv):
    if len(argv) != 2:
        print("usage: compile_typings.py PROJECT_FOLDER", file=sys.stderr)
        return 2
    tsc = shutil.which("tsc")
    if tsc is None:
        if ci_is_set():
            print("compile_typings: tsc is missing (scripts/setup installs node-typescript), and CI is set",
                  file=sys.stderr)
            return 1
        print("compile_typings: tsc is missing (scripts/setup installs node-typescript): not run")
        return NOT_RUN
    return subprocess.run([tsc, "-p", argv[1], "--strict", "--noEmit", "--pretty", "false"]).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
