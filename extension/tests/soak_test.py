#!/usr/bin/env python3
"""A soak of the extension against the bare echo host, bounded in time: several tabs, each document calling
without pause, while the test does at random what users and browsers do to pages (navigates, goes back and
forward, reloads, adds and removes frames) and kills hosts. Every call settles (answered, or rejected with a
known code), no answer reaches another document, and no host outlives the browser."""

import argparse
import os
import random
import signal
import sys
import time

import browser_session as bs
from browser_session import check, check_equal

TABS = 3
SECONDS = 40
CODES = {"page-hidden", "host-gone", "host-unavailable", "timeout", "too-many-hosts"}


class Soak:
    def __init__(self, browser, rng):
        self.browser = browser
        self.driver = browser.driver
        self.rng = rng
        self.steps = []

    def soak_url(self):
        return self.browser.server.url(self.rng.choice(["localhost", "127.0.0.1"]), "soak.html?cacheable")

    def navigate(self):
        self.driver.get(self.soak_url())

    def back(self):
        self.driver.back()

    def forward(self):
        self.driver.forward()

    def reload(self):
        self.driver.refresh()

    def add_frame(self):
        self.driver.execute_script("window.addFrame && addFrame()")

    def remove_frame(self):
        self.driver.execute_script("window.removeFrame && removeFrame()")

    def kill_host(self):
        running = self.browser.host.running()
        if running:
            os.kill(self.rng.choice(running), signal.SIGKILL)

    def other_tab(self):
        self.driver.switch_to.window(self.rng.choice(self.driver.window_handles))

    def run(self):
        self.navigate()
        for _ in range(TABS - 1):
            self.driver.switch_to.new_window("tab")
            self.navigate()
        actions = [self.navigate, self.back, self.forward, self.reload, self.add_frame, self.add_frame,
                   self.remove_frame, self.kill_host, self.other_tab, self.other_tab]
        end = time.monotonic() + SECONDS
        while time.monotonic() < end:
            action = self.rng.choice(actions)
            self.steps.append(action.__name__)
            action()
            time.sleep(self.rng.uniform(0.05, 0.5))

    def finish(self):
        """Stops every document's calls, waits for them to settle, and answers the latest report of each."""
        for handle in self.driver.window_handles:
            self.driver.switch_to.window(handle)
            self.browser.run("async () => { if (window.finish) await finish(); }")
        time.sleep(1)
        return self.browser.server.reports()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--host", required=True, help="echo_host.exe")
    parser.add_argument("--work", required=True)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    args = parser.parse_args()
    print("seed %d" % args.seed, flush=True)
    browser = bs.Browser(args.work, args.host)
    try:
        soak = Soak(browser, random.Random(args.seed))

        def soak_case():
            soak.run()
            reports = soak.finish()
            print("%d documents, %d calls, steps: %s" % (len(reports), sum(r["started"] for r in reports.values()),
                                                          " ".join(soak.steps)), flush=True)
            check(len(reports) > TABS, "documents that reported: %d" % len(reports))
            for token, tally in sorted(reports.items()):
                if tally["ending"]:
                    check(tally["started"] - tally["settled"] in (0, 1), "calls of ending frame %s: %r" % (token, tally))
                else:
                    check_equal(tally["settled"], tally["started"], "calls settled in document %s (%r)" % (token, tally))
                check_equal(tally["wrong"], 0, "answers of other calls in document %s" % token)
                check(set(tally["codes"]) <= CODES, "rejection codes of document %s: %r" % (token, tally["codes"]))

        status = bs.run_cases([("soak", soak_case)])
    finally:
        browser.close()
    if status == 0:
        print("soak ok")
    return status


if __name__ == "__main__":
    sys.exit(main())
