#!/usr/bin/env python3
"""The extension through a browser's ordinary life, against the bare echo host: a page hidden and shown again
from the back/forward cache, calls the browser cannot carry, a host that stops answering, a service worker the
browser stops, a host that exits, and more documents in a tab than it gets hosts. Every call settles, with a
code when it rejects, and a page whose control was replaced hears "reset"."""

import os
import signal
import sys
import time

import browser_session as bs
from browser_session import check, check_equal

ECHO = {"pluginRetCode": 0, "echo": "getVersion", "args": []}
HOSTS_PER_TAB = 4


def wait_for(what, probe, timeout=20):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        check(time.monotonic() < deadline, "%s within %d s" % (what, timeout))
        time.sleep(0.1)


class LifecycleTest:
    def __init__(self, browser):
        self.browser = browser
        self.driver = browser.driver
        self.host = browser.host

    def call(self, method, *args):
        return self.browser.run("async (m, a) => await zor[m](...a)", method, list(args))

    def page_state(self):
        return self.driver.execute_script("return {shows, resets, outcomes}")

    def open_with_host(self, path="lifecycle.html"):
        """Opens `path` on localhost and starts its host with a call; answers the host's process id."""
        self.browser.open("localhost", path)
        before = set(self.host.started())
        check_equal(self.call("getVersion"), ECHO, "the call that starts the host")
        (pid,) = set(self.host.started()) - before
        return pid

    def back_forward_cache(self):
        pid = self.open_with_host("lifecycle.html?cacheable")
        os.kill(pid, signal.SIGSTOP)
        self.browser.run("async () => { track(zor.tavInit()); track(zor.tavDeInit()); }")
        self.browser.open("127.0.0.1", "plumbing.html")
        self.host.wait_gone(pid)
        self.driver.back()
        state = self.page_state()
        check_equal(state["shows"], [False, True], "the page was shown again from the cache")
        check_equal([code for code, _ in state["outcomes"]], ["page-hidden"] * 2, "the calls waiting as it was hidden")
        check_equal(state["resets"], ["page-restored"], "the resets heard")
        before = len(self.host.started())
        check_equal(self.call("getVersion"), ECHO, "a call after the page came back")
        check_equal(len(self.host.started()), before + 1, "a fresh host for it")

    def calls_the_browser_cannot_carry(self):
        pid = self.open_with_host("plumbing.html")
        answer = self.browser.run("async () => await zor.mekGetVersion('a'.repeat(65 * 1024 * 1024))")
        check_equal(answer.get("code"), "too-large", "an argument over the browser's message limit: %r" % answer)
        # Posted into the page's channel as any script can: values the page's zor never sends.
        for what, value in (("a BigInt", "10n"), ("an object", "({a: 1})"), ("undefined", "undefined"),
                            ("a nested callback", "({callback: {callback: 'cb1'}})")):
            answer = self.browser.run("""async () => await new Promise((resolve) => {
                addEventListener("message", (e) => {
                    const m = e.data && e.data.channel === "zor:extension-to-page" && e.data.message;
                    if (m && m.id === 77) resolve(m);
                });
                postMessage({channel: "zor:page-to-extension", id: 77, method: "mekGetVersion", args: [%s],
                             deadline: 5000}, "*");
            })""" % value)
            check_equal(answer.get("code"), "argument-not-carried", "%s posted raw: %r" % (what, answer))
        check_equal(self.call("getVersion"), ECHO, "the next call")
        check_equal(self.host.running()[-1:], [pid], "the same host answered it")

    def a_host_that_stops_answering(self):
        pid = self.open_with_host()
        os.kill(pid, signal.SIGSTOP)
        started = time.monotonic()
        self.browser.run("""async () => {
            zor.deadline = 1500;
            track(zor.getVersion());
            track(zor.withDeadline(60000).tavInit());
            track(zor.withDeadline(60000).tavDeInit());
        }""")
        wait_for("the calls settled", lambda: len(self.page_state()["outcomes"]) == 3)
        outcomes = self.page_state()["outcomes"]
        elapsed = time.monotonic() - started
        check(1.4 < elapsed < 10, "the deadline passed after %.1f s" % elapsed)
        check_equal([code for code, _ in outcomes], ["timeout", "host-gone", "host-gone"], "the calls' codes")
        check(outcomes[0][1].startswith("zor.getVersion: no answer within 1500 ms"), "the timeout: %r" % outcomes[0][1])
        check_equal(self.page_state()["resets"], ["host-timeout"], "the reset heard")
        self.host.wait_gone(pid)
        check_equal(self.call("getVersion"), ECHO, "the next call, on a fresh host")

    def deadlines_the_page_may_set(self):
        self.browser.open("localhost", "lifecycle.html")
        for value in ("0", "-1", "NaN", "Infinity", "'1000'", "2147483648"):
            answers = self.browser.run("""async () => [
                (() => { try { zor.deadline = %s; return "taken"; } catch (e) { return e.name; } })(),
                (() => { try { zor.withDeadline(%s); return "taken"; } catch (e) { return e.name; } })()]"""
                                       % (value, value))
            check_equal(answers, ["RangeError"] * 2, "a deadline of %s" % value)
        check_equal(self.browser.run("async () => { zor.deadline = 2147483647; return zor.deadline; }"), 2147483647,
                    "the longest deadline")

    def a_stopped_worker(self):
        pid = self.open_with_host()
        self.driver.execute_cdp_cmd("ServiceWorker.enable", {})
        self.driver.execute_cdp_cmd("ServiceWorker.stopAllWorkers", {})
        wait_for("the reset", lambda: self.page_state()["resets"] == ["worker-restarted"])
        self.host.wait_gone(pid)
        check_equal(self.call("getVersion"), ECHO, "the next call, through a worker started again")

    def a_host_that_exits(self):
        pid = self.open_with_host()
        os.kill(pid, signal.SIGKILL)
        wait_for("the reset", lambda: self.page_state()["resets"] == ["host-exited"])
        check_equal(self.call("getVersion"), ECHO, "the next call")

    def more_documents_than_hosts(self):
        count = HOSTS_PER_TAB + 1
        self.browser.open("localhost", "many.html?n=%d" % count)
        before = len(self.host.started())
        answers = self.browser.run("""async () => {
            const frames = await framesLoaded;
            const settled = await Promise.allSettled(frames.map((f) => f.contentWindow.zor.getVersion()));
            window.refused = frames[settled.findIndex((s) => s.status === "rejected")];
            return settled.map((s) => s.status === "fulfilled" ? "answered" : s.reason.code);
        }""")
        check_equal(sorted(answers), ["answered"] * HOSTS_PER_TAB + ["too-many-hosts"], "the frames' calls")
        check_equal(len(self.host.started()), before + HOSTS_PER_TAB, "hosts started")
        answer = self.browser.run("""async () => {
            [...document.querySelectorAll("iframe")].find((f) => f !== window.refused).remove();
            for (;;) {
                try { return await window.refused.contentWindow.zor.getVersion(); }
                catch (e) { if (e.code !== "too-many-hosts") throw e; await new Promise((r) => setTimeout(r, 100)); }
            }
        }""")
        check_equal(answer, ECHO, "the refused frame's call once another frame went")

    def cases(self):
        return [(name, getattr(self, name)) for name in (
            "back_forward_cache", "calls_the_browser_cannot_carry", "a_host_that_stops_answering",
            "deadlines_the_page_may_set", "a_stopped_worker", "a_host_that_exits", "more_documents_than_hosts")]


if __name__ == "__main__":
    sys.exit(bs.run_against_echo_host(__doc__, "lifecycle", lambda browser: LifecycleTest(browser).cases()))
