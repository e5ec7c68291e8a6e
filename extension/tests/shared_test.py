#!/usr/bin/env python3
"""The cases every browser runs, defined once: each is a page (pages/shared.html, the case named in its
query) that does its checks itself and posts what failed to the test's server, so that a browser no driver
reaches into (Firefox) runs them as Chromium does. The test acts only where a page cannot: on the host's
process, on the host's window, and, in Chromium, with the click a display session needs.

Suites: `agent` (the real host, the simulated agent: version and a result object, a whole provisioning with
RFC 4226's passwords, tokens bound to the page's origin, agent events), `display` (the real host, the
simulated display: a user's presses on the host's window reaching the page, the input submitted), `pages`
(the echo host: refusals of documents that are no secure context or are sandboxed, the back/forward cache,
a host not installed, typed failures, the bound on hosts per tab, a host gone, a deadline)."""

import argparse
import os
import shutil
import signal
import sys
import urllib.parse

import browser_session as bs
import display_test
import firefox_session
import wine_side
from browser_session import check_equal

sys.path.insert(0, os.path.dirname(bs.HERE))
import packaging  # noqa: E402

AGENT_PROFILE = "extension_shared"
AGENT_SETTINGS = {"Generation": ("REG_DWORD", "3"), "EventCount": ("REG_DWORD", "3"),
                  "EventDelayMs": ("REG_DWORD", "20"), "EventSource": ("REG_DWORD", "7"),
                  "EventNumbered": ("REG_DWORD", "1"), "EventData": ("REG_BINARY", bytes(range(256)).hex())}
REPORT_TIMEOUT = 60


class Chromium:
    """The Chromium of the other extension tests, through Selenium."""

    def __init__(self, work, program, env):
        self.session = bs.Browser(work, program, env)
        self.server = self.session.server
        self.host = self.session.host

    def visit(self, url):
        self.session.driver.get(url)

    def activate(self):
        self.session.driver.find_element("tag name", "html").click()

    def close(self):
        self.session.close()


BROWSERS = {"chromium": Chromium, "firefox": firefox_session.Firefox}


class Cases:
    def __init__(self, browser, probe=None):
        self.browser = browser
        self.server = browser.server
        self.host = browser.host
        self.probe = probe

    def url(self, origin, case, **params):
        query = "&".join(["case=" + case, "port=%d" % self.server.port] +
                         ["%s=%s" % item for item in params.items()])
        return self.server.url(origin, "shared.html?" + query)

    def report(self, name):
        failures = self.server.wait_report(name, REPORT_TIMEOUT)["failures"]
        check_equal(failures, [], "the checks of the page of %r that failed" % name)

    def run(self, case, origin="localhost", **params):
        self.browser.visit(self.url(origin, case, **params))
        self.report(case)

    def new_host(self, before):
        (pid,) = set(self.host.started()) - set(before)
        return pid

    # agent

    def version(self):
        self.run("version", version=packaging.product_version())

    def provisioning(self):
        self.run("provisioning")

    def tokens_bound_to_the_origin(self):
        self.run("otherOrigin", "127.0.0.1")
        self.run("ownOrigin")

    def agent_events(self):
        self.run("agentEvents")

    # display

    def users_pin_pad(self):
        self.browser.visit(self.url("localhost", "pinPad", pin="".join(map(str, display_test.PIN))))
        self.server.wait_report("pinPad:loaded", REPORT_TIMEOUT)
        self.browser.activate()
        self.server.put_report("pinPad:loaded:go", {})
        title = "Secure input for http://localhost:%d" % self.server.port
        self.server.wait_report("pinPad:opened", REPORT_TIMEOUT)
        check_equal(display_test.host_windows(self.probe), [("visible", title)],
                    "the host's window during the session")
        presses = [(6, 6)] + [display_test.centre(digit) for digit in display_test.PIN]
        for x, y in presses:
            display_test.wine_probe(self.probe, "press", x, y)
        self.server.put_report("pinPad:opened:go", {"presses": presses})
        self.server.wait_report("pinPad:closed", REPORT_TIMEOUT)
        check_equal(display_test.host_windows(self.probe), [("hidden", title)], "the host's window after the session")
        self.server.put_report("pinPad:closed:go", {})
        self.report("pinPad")

    # pages

    def documents_that_are_no_secure_context(self):
        before = self.host.started()
        self.run("notSecure", bs.INSECURE_NAME)
        frame = self.url("localhost", "insecureFrame")
        self.browser.visit(self.server.url(bs.INSECURE_NAME, "frames.html?frame=" + urllib.parse.quote(frame)))
        self.report("insecureFrame")
        check_equal(self.host.started(), before, "hosts started")

    def sandboxed_documents(self):
        before = self.host.started()
        self.run("sandboxedPage", sandboxed="")
        frame = self.url("localhost", "sandboxedFrame")
        self.browser.visit(self.server.url("localhost", "frames.html?sandbox=allow-scripts&frame=" +
                                           urllib.parse.quote(frame)))
        self.report("sandboxedFrame")
        check_equal(self.host.started(), before, "hosts started")

    def back_forward_cache(self):
        before = self.host.started()
        self.browser.visit(self.url("localhost", "backForwardCache", cacheable=""))
        self.server.wait_report("backForwardCache:started", REPORT_TIMEOUT)
        pid = self.new_host(before)
        # Stopped, it answers nothing: the call the page makes next is waiting when the page is hidden.
        os.kill(pid, signal.SIGSTOP)
        self.server.put_report("backForwardCache:started:go", {})
        self.report("backForwardCache")
        self.host.wait_gone(pid)
        check_equal(len(self.host.started()), len(before) + 2, "hosts started: the page's, and a fresh one")

    def a_host_not_installed(self):
        """The browser's own reason reaches the page."""
        hidden = self.host.manifest + ".hidden"
        os.rename(self.host.manifest, hidden)
        try:
            self.run("hostUnavailable")
        finally:
            os.rename(hidden, self.host.manifest)

    def typed_failures(self):
        self.run("typedFailures")

    def at_most_four_hosts_a_tab(self):
        before = self.host.started()
        self.run("hostBound")
        check_equal(len(self.host.started()), len(before) + 5, "hosts started: four, and one once a frame went")

    def a_host_gone(self):
        before = self.host.started()
        self.browser.visit(self.url("localhost", "hostGone"))
        self.server.wait_report("hostGone:started", REPORT_TIMEOUT)
        os.kill(self.new_host(before), signal.SIGKILL)
        self.server.put_report("hostGone:started:go", {})
        self.report("hostGone")

    def a_deadline(self):
        before = self.host.started()
        self.browser.visit(self.url("localhost", "deadline"))
        self.server.wait_report("deadline:started", REPORT_TIMEOUT)
        pid = self.new_host(before)
        os.kill(pid, signal.SIGSTOP)
        self.server.put_report("deadline:started:go", {})
        self.report("deadline")
        self.host.wait_gone(pid)


SUITES = {
    "agent": ["version", "provisioning", "tokens_bound_to_the_origin", "agent_events"],
    "display": ["users_pin_pad"],
    "pages": ["documents_that_are_no_secure_context", "sandboxed_documents", "back_forward_cache", "a_host_not_installed", "typed_failures",
              "at_most_four_hosts_a_tab", "a_host_gone", "a_deadline"],
}


def remove_token_folders(base, port):
    for host in ("localhost", "127.0.0.1"):
        shutil.rmtree(base.token_folder("http_%s_%d" % (host, port)), ignore_errors=True)


def run_suite(args, browser):
    try:
        cases = Cases(browser, args.window_probe)
        return bs.run_cases([(name, getattr(cases, name)) for name in SUITES[args.suite]])
    finally:
        browser.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--browser", required=True, choices=sorted(BROWSERS))
    parser.add_argument("--suite", required=True, choices=sorted(SUITES))
    parser.add_argument("--host", required=True, help="zorbridge.exe, or echo_host.exe for the pages")
    parser.add_argument("--work", required=True)
    parser.add_argument("--window-probe", help="window_probe.exe, for the display")
    args = parser.parse_args()
    if args.suite == "agent":
        with wine_side.BaseFolder() as base, wine_side.AgentProfile(AGENT_PROFILE, AGENT_SETTINGS):
            browser = BROWSERS[args.browser](args.work, args.host, {"ZORSIM_AGENT_PROFILE": AGENT_PROFILE})
            try:
                status = run_suite(args, browser)
            finally:
                remove_token_folders(base, browser.server.port)
    elif args.suite == "display":
        status = run_suite(args, BROWSERS[args.browser](args.work, args.host, {"ZORSIM_DISPLAY_EVENTS": "36,1,3,100"}))
    else:
        status = run_suite(args, BROWSERS[args.browser](args.work, args.host, {}))
    if status == 0:
        print("%s %s ok" % (args.browser, args.suite))
    return status


if __name__ == "__main__":
    sys.exit(main())
