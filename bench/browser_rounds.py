#!/usr/bin/env python3
"""One round of scripts/bench's browser rows, run by bench/bench.py with the
Python that has Selenium: for each side a headless Chromium (or, with
--browser firefox, a headless Firefox, whose rows end in "Firefox") with the
extension and its own profile, whose registered host is the real host
(control) or the bare echo host (floor), one side after the other, the
control first in even rounds; the starts in a browser of their own, whose
host is the shipped host (control) or the host floor (floor). Prints the
driver's lines `result ROW control|floor MS`; with --missing, instead, what
this machine lacks for them, one a line."""

import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "extension", "tests"))
try:
    import browser_session as bs
    import firefox_session
except ImportError as error:
    # Without Selenium only --missing can run, and it names the module.
    bs = None
    absent_module = error.name

# A blank page of the tests, on a loopback origin: a secure page, so window.zor.
PAGE = "plumbing.html"

# Milliseconds per awaited call, after one that starts the page's host.
CALLS = """async (times) => {
    await zor.getVersion();
    const start = performance.now();
    for (let i = 0; i < times; ++i) await zor.getVersion();
    return (performance.now() - start) / times;
}"""

# Milliseconds until a fresh page's first call answers: it waits for its host to start.
FIRST_CALL = """async () => {
    const start = performance.now();
    await zor.getVersion();
    return performance.now() - start;
}"""


def missing(browser):
    if bs is None:
        return [absent_module]
    programs = (firefox_session.FIREFOX,) if browser == "firefox" else (bs.CHROMIUM, bs.CHROMEDRIVER)
    return [path for path in programs if not os.access(path, os.X_OK)]


def milliseconds(answer, what):
    if isinstance(answer, bool) or not isinstance(answer, (int, float)):
        raise bs.Failure("%s: the page answered %r" % (what, answer))
    return float(answer)


def per_start(browser, starts):
    """Each start in a page of its own once the previous page's host has
    ended, so that no host runs for the page and none is ending meanwhile."""
    total = 0.0
    for start in range(starts):
        browser.open("localhost", "%s?start=%d" % (PAGE, start))
        for pid in browser.host.running():
            browser.host.wait_gone(pid)
        total += milliseconds(browser.run(FIRST_CALL), "hostStart")
    return total / starts


def firefox_timing(browser, calls):
    """The first call's and then each awaited call's milliseconds, in a fresh Firefox: no driver runs script
    in its page, which reports them itself."""
    browser.visit(browser.server.url("localhost", "timing.html?calls=%d" % calls))
    return browser.server.wait_report("timing", 600)


def measure_firefox_side(work, program, start_program, calls, starts):
    browser = firefox_session.Firefox(work, program)
    try:
        per_call = milliseconds(firefox_timing(browser, calls)["perCall"], "browserCall")
    finally:
        browser.close()
    browser = firefox_session.Firefox(work + "-start", start_program)
    try:
        firsts = [milliseconds(firefox_timing(browser, 0)["first"], "hostStart") for _ in range(starts)]
        return per_call, sum(firsts) / starts
    finally:
        browser.close()


def measure_side(work, program, start_program, calls, starts):
    browser = bs.Browser(work, program)
    try:
        browser.open("localhost", PAGE)
        per_call = milliseconds(browser.run(CALLS, calls), "browserCall")
    finally:
        browser.close()
    browser = bs.Browser(work + "-start", start_program)
    try:
        # A page whose host runs until the first start, as on Windows, where the desktop always is: Wine's
        # desktop process, which a host's window needs, ends a second after the last window.
        browser.open("localhost", PAGE)
        milliseconds(browser.run(FIRST_CALL), "hostStart")
        return per_call, per_start(browser, starts)
    finally:
        browser.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--missing", action="store_true")
    parser.add_argument("--browser", choices=("chromium", "firefox"), default="chromium")
    parser.add_argument("--control", help="zorbridge.exe")
    parser.add_argument("--floor", help="echo_host.exe")
    parser.add_argument("--start-control", help="the host whose start is timed: zorbridge.exe as shipped")
    parser.add_argument("--start-floor", help="host_floor.exe")
    parser.add_argument("--work")
    parser.add_argument("--calls", type=int)
    parser.add_argument("--starts", type=int)
    parser.add_argument("--round", type=int)
    args = parser.parse_args()
    if args.missing:
        print("\n".join(missing(args.browser)))
        return 0
    if None in (args.control, args.floor, args.start_control, args.start_floor, args.work, args.calls, args.starts,
                args.round):
        parser.error("--control, --floor, --start-control, --start-floor, --work, --calls, --starts and --round, "
                     "or --missing")
    sides = [("control", args.control, args.start_control), ("floor", args.floor, args.start_floor)]
    measure, suffix = (measure_firefox_side, "Firefox") if args.browser == "firefox" else (measure_side, "")
    for side, program, start_program in sides if args.round % 2 == 0 else reversed(sides):
        try:
            per_call, start = measure(os.path.join(args.work, args.browser, side), program, start_program,
                                      args.calls, args.starts)
        except Exception as error:  # the driver shows one line: what went wrong, on which side
            sys.exit("%s: %s: %s" % (side, type(error).__name__, next(iter(str(error).strip().splitlines()), "")))
        print("result browserCall%s %s %r" % (suffix, side, per_call))
        print("result hostStart%s %s %r" % (suffix, side, start))
    return 0


if __name__ == "__main__":
    sys.exit(main())
