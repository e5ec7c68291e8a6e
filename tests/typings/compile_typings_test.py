#!/usr/bin/env python3
"""The typings' compile runner with and without a tsc: not run without one,
unless CI is set; with one, tsc's own verdict on the project in strict
mode."""
import os
import pathlib
import subprocess
import sys
import tempfile

RUNNER = pathlib.Path(__file__).parent / "compile_typings.py"
# A stand-in tsc that writes down its arguments and answers a given status.
FAKE_TSC = """#!/bin/sh
printf '%s\\n' "$@" > "${{0%/*}}/arguments"
exit {status}
"""

CASES = [
    # name, tsc's status (None: no tsc), CI, expected status
    ("no tsc, no CI: not run", None, None, 77),
    ("no tsc, CI empty: not run", None, "", 77),
    ("no tsc, CI false: not run", None, "false", 77),
    ("no tsc under CI: fails", None, "true", 1),
    ("no tsc under CI=1: fails", None, "1", 1),
    ("tsc passes", 0, "true", 0),
    ("tsc finds an error", 2, None, 2),
]


def run_case(tsc_status, ci):
    with tempfile.TemporaryDirectory() as folder:
        tools = pathlib.Path(folder)
        if tsc_status is not None:
            tsc = tools / "tsc"
            tsc.write_text(FAKE_TSC.format(status=tsc_status), encoding="utf-8")
            tsc.chmod(0o755)
        env = {key: value for key, value in os.environ.items() if key != "CI"}
        env["PATH"] = str(tools)
        if ci is not None:
            env["CI"] = ci
        done = subprocess.run([sys.executable, str(RUNNER), "project"], env=env, capture_output=True, text=True)
        arguments = tools / "arguments"
        return done.returncode, arguments.read_text(encoding="utf-8").split() if arguments.exists() else None


def main():
    failed = 0
    for name, tsc_status, ci, expected in CASES:
        status, arguments = run_case(tsc_status, ci)
        wanted = None if tsc_status is None else ["-p", "project", "--strict", "--noEmit", "--pretty", "false"]
        if status != expected or arguments != wanted:
            failed += 1
            print(f"{name}: expected status {expected} and tsc {wanted}, got {status} and {arguments}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
