#!/usr/bin/env python3
"""BenchSmoke: scripts/bench with tiny sizes and one round ends well and prints,
for every row it must have, the control's and the floor's time per operation,
the ratio and its spread; the agent events row lost none. The browser rows
have numbers where the machine has the browser (Chromium and its driver, or
Firefox) and Selenium, and say not built yet where it lacks one."""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402

ROWS = ["getVersion", "tavGetVersion", "tavInstall", "tokenFileNames", "agentEvents", "mekSubmitFrame",
        "createControl"]
BROWSER_ROWS = {"chromium": ["browserCall", "hostStart"], "firefox": ["browserCallFirefox", "hostStartFirefox"]}
TIME = r"\d+(?:\.\d+)? (?:s|ms|µs|ns)"
NUMBER = r"\d+(?:\.\d+)?"


def run(bench):
    # Files, not pipes: a Wine server that the run starts keeps what it
    # inherited open after the run.
    with tempfile.TemporaryFile("w+", encoding="utf-8") as out, \
            tempfile.TemporaryFile("w+", encoding="utf-8") as err:
        status = subprocess.run([bench, "--tiny", "--rounds", "1"], stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                timeout=540).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read()


def main():
    status, output, errors = run(sys.argv[1])
    print(output)
    print(errors, file=sys.stderr)
    failures = [] if status == 0 else ["scripts/bench ended with status %d" % status]
    rows, unbuilt = list(ROWS), []
    for browser, browser_rows in BROWSER_ROWS.items():
        browser_missing = bench.browser_missing(os.path.join(os.environ["ZOR_BUILD"], "win32"), browser)
        if browser_missing:
            unbuilt += [(row, browser_missing) for row in browser_rows]
        else:
            rows += browser_rows
    for row in rows:
        line = r"^%s +%s +%s +%s +%s–%s  " % (re.escape(row), TIME, TIME, NUMBER, NUMBER, NUMBER)
        if not re.search(line, output, re.MULTILINE):
            failures.append("no numbers in the row " + row)
    for row, browser_missing in unbuilt:
        if not re.search(r"^%s +not built yet  " % re.escape(row), output, re.MULTILINE):
            failures.append("the row %s does not say it is not built, without %s" % (row, ", ".join(browser_missing)))
    if not re.search(r"^agentEvents .*; lost 0 \(floor 0\)$", output, re.MULTILINE):
        failures.append("the agent events row does not say none was lost")
    for failure in failures:
        print("BenchSmoke: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
