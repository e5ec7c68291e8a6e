#!/usr/bin/env python3
"""The extension's plumbing in a headless Chromium against the bare echo host,
which answers each call with its method and arguments and calls each callback
argument once: window.zor on secure pages only, one host per page that lives
as long as the page, answers and callbacks routed to the page that asked,
nothing a page or another frame posts taken for more than its own calls, and
what becomes of calls when the host goes away."""

import os
import re
import signal
import sys
import urllib.parse

import browser_session as bs
from browser_session import check, check_equal

IDL = os.path.join(bs.ROOT, "resources", "zorActiveX.idl")

# (address, whether the browser reports it as a secure page for the control)
URL_RULE = [
    ("https://bank.example/login", True), ("https://bank.example:8443/a?b#c", True),
    ("http://localhost:8080/x", True), ("http://LOCALHOST/", True), ("http://127.0.0.1/", True),
    ("http://127.9.8.7:1/", True), ("http://127.1/", True), ("http://[::1]:9/", True),
    ("http://bank.example/", False), ("http://localhost.bank.example/", False),
    ("http://127.0.0.1.bank.example/", False), ("http://128.0.0.1/", False), ("http://[::2]/", False),
    ("http://10.0.0.1/", False), ("ws://localhost/", False), ("ftp://localhost/", False),
    ("file:///C:/pages/login.html", False), ("data:text/html,x", False), ("blob:https://bank.example/1", False),
    ("chrome-extension://abc/page.html", False), ("not an address", False), ("", False),
]

PAGE_REFUSAL = "The control is offered only to secure pages (https, or http on localhost)."
ORIGIN_REFUSAL = "The control is offered only to a document with an origin of its own, not to a sandboxed one."
CONTEXT_REFUSAL = "The control is offered only to secure contexts: this frame is in a page that is not one."

# (the port's sender as the browser reports it, the relay's report of isSecureContext, the refusal)
SENDER_RULE = [
    ({"url": "https://bank.example/login", "origin": "https://bank.example"}, True, None),
    ({"url": "https://bank.example:443/a", "origin": "https://bank.example"}, True, None),
    ({"url": "http://localhost:8080/x", "origin": "http://localhost:8080"}, True, None),
    ({"url": "http://[::1]:9/", "origin": "http://[::1]:9"}, True, None),
    ({"url": "https://bank.example/", "origin": "null"}, True, ORIGIN_REFUSAL),
    ({"url": "https://bank.example/"}, True, ORIGIN_REFUSAL),
    ({"url": "https://bank.example/", "origin": "https://evil.example"}, True, ORIGIN_REFUSAL),
    ({"url": "https://bank.example/", "origin": "https://bank.example:8443"}, True, ORIGIN_REFUSAL),
    ({"url": "http://localhost/", "origin": "http://localhost"}, False, CONTEXT_REFUSAL),
    ({"url": "http://localhost/", "origin": "http://localhost"}, None, CONTEXT_REFUSAL),
    ({"url": "http://bank.example/", "origin": "http://bank.example"}, True, PAGE_REFUSAL),
]

# A call posted into the document's own window, as any of its scripts can, and the first answer to it (null
# when none comes).
RAW_CALL = """async (id) => await new Promise((resolve) => {
    window.addEventListener("message", (e) => {
        const m = e.data && e.data.channel === "zor:extension-to-page" && e.data.message;
        if (m && m.id === id) resolve(m);
    });
    setTimeout(() => resolve(null), 5000);
    window.postMessage({channel: "zor:page-to-extension", id, method: "getVersion", args: [], deadline: 5000}, "*");
})"""


def idl_methods():
    with open(IDL, encoding="utf-8") as f:
        return sorted(re.findall(r"HRESULT\s+(\w+)\s*\(", f.read()))


class PlumbingTest:
    def __init__(self, browser):
        self.browser = browser
        self.host = browser.host

    def call(self, method, *args):
        return self.browser.run("async (m, a) => await zor[m](...a)", method, list(args))

    def host_manifest_names_the_extension(self):
        check_equal(bs.host_manifest()["allowed_origins"], ["chrome-extension://%s/" % bs.extension_id()],
                    "the host manifest allows the extension of the manifest's key")

    def every_method_on_both_loopback_origins(self):
        methods = idl_methods()
        for origin in ("localhost", "127.0.0.1"):
            self.browser.open(origin, "plumbing.html")
            # A display session opens only once the user has interacted with the page.
            self.browser.driver.find_element("tag name", "body").click()
            keys = self.browser.driver.execute_script("return Object.keys(zor).sort()")
            check_equal(keys, methods, "%s: zor's methods are the control's" % origin)
            for method in methods:
                check_equal(self.call(method), {"pluginRetCode": 0, "echo": method, "args": []},
                            "%s: zor.%s() answered by the host" % (origin, method))

    def a_call_while_the_page_loads(self):
        self.browser.open("localhost", "early.html")
        check_equal(self.browser.run("async () => await window.early"), {"pluginRetCode": 0, "echo": "getVersion",
                                                                         "args": []}, "a call from the page's head")

    def arguments_cross_unchanged(self):
        self.browser.open("localhost", "plumbing.html")
        args = ["grüße €\u0000𝄞", -2147483648, 4294967295, 2.5, True, False, None, "", "x" * 1000000]
        check_equal(self.call("tavSendData", *args)["args"], args, "strings, numbers, booleans and null")
        # JSON has no such numbers: they cross as what the host reads as the same double.
        check_equal(self.browser.run("async () => (await zor.tavSendData(NaN, Infinity, -Infinity)).args"),
                    [{"number": "NaN"}, {"number": "Infinity"}, {"number": "-Infinity"}], "numbers JSON lacks")

    def arguments_the_control_takes_no_kind_of(self):
        self.browser.open("localhost", "plumbing.html")
        for what, value in (("an object", "({a: 1})"), ("an array", "[1, 2]"), ("undefined", "undefined")):
            answer = self.browser.run("async () => await zor.tavGetVersion('a', %s)" % value)
            check(re.search(r"^zor\.tavGetVersion: argument 2 is", answer.get("rejected", "")),
                  "%s refused in the page: %r" % (what, answer))
        # Where the control takes a function, any object reaches it as one it can call (as in IE mode), and
        # calling one that is no function does nothing; other values cross as they are.
        for method, at in (("setMouseDownCallback", 0), ("tavRegisterEventCallback", 1)):
            answer = self.browser.run("""async (m, at) => {
                const before = ["app"].slice(0, at);
                return [await zor[m](...before, {a: 1}), await zor[m](...before, [1]), await zor[m](...before, 5)];
            }""", method, at)
            sent = [a["args"][at] for a in answer]
            check(all(isinstance(h, dict) and set(h) == {"callback"} for h in sent[:2]) and sent[0] != sent[1],
                  "%s: an object and an array where a callback goes: %r" % (method, sent))
            check_equal(sent[2], 5, "%s: a number where a callback goes" % method)

    def callbacks_by_handle(self):
        self.browser.open("localhost", "plumbing.html")
        seen = self.browser.run("""async () => {
            const seen = [];
            const first = (...a) => seen.push(["first", ...a]);
            const second = (...a) => seen.push(["second", ...a]);
            const answers = [await zor.setMouseDownCallback(first), await zor.setMouseUpCallback(second),
                             await zor.tavRegisterEventCallback("app", first)];
            return {seen, args: answers.map((a) => a.args)};
        }""")
        check_equal(seen["seen"], [["first", "setMouseDownCallback"], ["second", "setMouseUpCallback"],
                                   ["first", "tavRegisterEventCallback"]], "each callback called with its arguments")
        handles = [seen["args"][0][0], seen["args"][1][0], seen["args"][2][1]]
        check(all(isinstance(h, dict) and set(h) == {"callback"} for h in handles), "handles: %r" % handles)
        check(handles[0] == handles[2] and handles[0] != handles[1], "one handle per function: %r" % handles)

    def a_callback_that_throws_keeps_the_page_working(self):
        self.browser.open("localhost", "plumbing.html")
        answer = self.browser.run("""async () => {
            window.onerror = () => true;
            await zor.setMouseDownCallback(() => { throw new Error("from the page"); });
            return await zor.getVersion();
        }""")
        check_equal(answer.get("echo"), "getVersion", "a call after a throwing callback")

    def insecure_page_gets_no_zor(self):
        before = len(self.host.started())
        self.browser.open(bs.INSECURE_NAME, "plumbing.html")
        state = self.browser.driver.execute_script("return [window.isSecureContext, 'zor' in window]")
        check_equal(state, [False, False], "a plain-http page of a name that is no loopback address")
        # What the page could post itself reaches no host.
        self.browser.driver.execute_script(
            "window.postMessage({channel: 'zor:page-to-extension', id: 1, method: 'getVersion', args: []}, '*')")
        self.browser.open("localhost", "plumbing.html")
        check_equal(self.call("getVersion")["echo"], "getVersion", "the next page's call")
        check_equal(len(self.host.started()), before + 1, "only the secure page started a host")

    def secure_page_rule(self):
        self.browser.open("localhost", "rule.html")
        answers = self.browser.run("async (cases) => cases.map((u) => window.isSecurePageUrl(u))",
                                   [url for url, _ in URL_RULE])
        for (url, expected), answer in zip(URL_RULE, answers):
            check_equal(answer, expected, "secure page %r" % url)
        answers = self.browser.run("async (cases) => cases.map(([s, c]) => window.refusalOf(s, c))",
                                   [[sender, secure] for sender, secure, _ in SENDER_RULE])
        for (sender, secure, expected), answer in zip(SENDER_RULE, answers):
            check_equal(answer, expected, "the refusal of %r with isSecureContext %r" % (sender, secure))

    def frame_in_the_driver_refused(self, what, refusal):
        """The document the driver is in has no zor, and a call it posts itself is refused."""
        check(not self.browser.driver.execute_script("return 'zor' in window"), "%s: no zor" % what)
        check_equal(self.browser.run(RAW_CALL, 5), {"type": "error", "id": 5, "code": "refused-context", "error": refusal},
                    "%s: a call it posts" % what)

    def in_frame(self, page, frame, query=""):
        """Opens `page` with `frame` (an address) in an iframe and moves the driver into it."""
        driver = self.browser.driver
        self.browser.open(page, "frames.html?%sframe=%s" % (query, urllib.parse.quote(frame, safe="")))
        self.browser.run("async () => { await window.frameLoaded; }")
        driver.switch_to.frame(driver.find_element("tag name", "iframe"))

    def sandboxed_documents_get_no_host(self):
        """A document in an opaque origin, as sites isolate what their users uploaded, is cut off from its
        site's storage, and from its site's tokens too: sandboxed by its header, or by its frame's attribute."""
        before = len(self.host.started())
        self.browser.open("localhost", "plumbing.html?sandboxed")
        check_equal(self.browser.driver.execute_script("return self.origin"), "null", "the sandboxed page's origin")
        self.frame_in_the_driver_refused("a page sandboxed by its header", ORIGIN_REFUSAL)
        self.in_frame("localhost", self.browser.server.url("localhost", "plumbing.html"), "sandbox=allow-scripts&")
        check_equal(self.browser.driver.execute_script("return self.origin"), "null", "the sandboxed frame's origin")
        self.frame_in_the_driver_refused("a frame sandboxed by its attribute", ORIGIN_REFUSAL)
        self.browser.driver.switch_to.default_content()
        check_equal(len(self.host.started()), before, "hosts started for sandboxed documents")
        check_equal(self.call("getVersion")["echo"], "getVersion", "the call of the sandboxed frame's page")
        check_equal(len(self.host.started()), before + 1, "the host of the frame's page")

    def loopback_frame_of_an_insecure_page_gets_no_host(self):
        """A frame of a loopback address inside a plain-http page is no secure context: whoever is on the
        page's network path can script it."""
        before = len(self.host.started())
        self.in_frame(bs.INSECURE_NAME, self.browser.server.url("localhost", "plumbing.html"))
        check_equal(self.browser.driver.execute_script("return window.isSecureContext"), False,
                    "the frame's isSecureContext")
        self.frame_in_the_driver_refused("a loopback frame of a plain-http page", CONTEXT_REFUSAL)
        self.browser.driver.switch_to.default_content()
        self.browser.open("localhost", "plumbing.html")
        check_equal(self.call("getVersion")["echo"], "getVersion", "a secure page's call")
        check_equal(len(self.host.started()), before + 1, "only the secure page started a host")

    def one_host_per_page_and_frame(self):
        """A page and its frame of the other origin: a host each, and each page's callbacks (both known to
        their hosts as the first handle) called for that page only. The frame posting into the page's
        channel makes no call of the page's."""
        driver = self.browser.driver
        self.browser.open("localhost", "frames.html?frame=" + self.browser.server.url("127.0.0.1", "plumbing.html"))
        before = set(self.host.started())
        self.browser.run("""async () => {
            await window.frameLoaded;
            window.forged = [];
            window.addEventListener("message", (e) => {
                if (e.data && e.data.message && e.data.message.id === 9999) window.forged.push(e.data.message);
            });
        }""")
        driver.switch_to.frame(driver.find_element("tag name", "iframe"))
        in_frame = self.browser.run("""async () => {
            parent.postMessage({channel: "zor:page-to-extension", id: 9999, method: "tavInit", args: []}, "*");
            const seen = [];
            await zor.setMouseDownCallback((...a) => seen.push(a));
            return {seen, answer: await zor.getVersion()};
        }""")
        driver.switch_to.default_content()
        in_page = self.browser.run("""async () => {
            const seen = [];
            await zor.setMouseUpCallback((...a) => seen.push(a));
            return {seen, answer: await zor.getVersion(), forged: window.forged};
        }""")
        check_equal(in_frame["seen"], [["setMouseDownCallback"]], "the frame's callback")
        check_equal(in_page["seen"], [["setMouseUpCallback"]], "the page's callback")
        check_equal(in_page["forged"], [], "answers to what the frame posted into the page")
        check_equal(len(set(self.host.started()) - before), 2, "hosts started for the page and its frame")

    def calls_fail_when_the_host_goes_away(self):
        self.browser.open("localhost", "plumbing.html")
        before = set(self.host.started())
        check_equal(self.call("getVersion")["echo"], "getVersion", "a call that starts the host")
        (pid,) = set(self.host.started()) - before
        os.kill(pid, signal.SIGSTOP)
        try:
            self.browser.run("async () => { window.pending = [zor.tavInit(), zor.tavDeInit()]; }")
        finally:
            os.kill(pid, signal.SIGKILL)
        answers = self.browser.run("async () => Promise.allSettled(window.pending).then("
                                   "(r) => r.map((x) => x.status + ' ' + x.reason?.code + ': ' + x.reason?.message))")
        check_equal(answers, ["rejected host-gone: The control's host went away: Native host has exited."] * 2,
                    "the calls in flight")
        check_equal(self.call("getVersion")["echo"], "getVersion", "the next call, through a new host")
        check_equal(len(set(self.host.started()) - before), 2, "a second host for the page")

    def host_ends_with_its_page(self):
        self.browser.open("localhost", "plumbing.html")
        before = set(self.host.started())
        self.call("getVersion")
        (pid,) = set(self.host.started()) - before
        self.browser.open("127.0.0.1", "plumbing.html")
        self.host.wait_gone(pid)

    def request_over_the_host_limit(self):
        self.browser.open("localhost", "plumbing.html")
        answer = self.browser.run("async () => await zor.tavInstall('app', 'a'.repeat(16 * 1024 * 1024))")
        check(re.search(r"^The call's 167772\d\d bytes are over the host's limit of 16777216 bytes\.$",
                        answer.get("rejected", "")) and answer.get("code") == "too-large",
              "a request over 16 MiB: %r" % answer)
        check_equal(self.call("getVersion")["echo"], "getVersion", "the next call")

    def cases(self):
        return [(name, getattr(self, name)) for name in (
            "host_manifest_names_the_extension", "every_method_on_both_loopback_origins", "a_call_while_the_page_loads",
            "arguments_cross_unchanged",
            "arguments_the_control_takes_no_kind_of", "callbacks_by_handle",
            "a_callback_that_throws_keeps_the_page_working", "insecure_page_gets_no_zor", "secure_page_rule",
            "sandboxed_documents_get_no_host", "loopback_frame_of_an_insecure_page_gets_no_host",
            "one_host_per_page_and_frame", "calls_fail_when_the_host_goes_away", "host_ends_with_its_page",
            "request_over_the_host_limit")]


if __name__ == "__main__":
    sys.exit(bs.run_against_echo_host(__doc__, "plumbing", lambda browser: PlumbingTest(browser).cases()))
