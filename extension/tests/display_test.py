#!/usr/bin/env python3
"""A PIN pad through the extension and the real host against the simulated
display, in the host's window: the display's events reach the page's
function; presses on the pad's buttons reach the display with their points,
handed on by the page itself, or made by a user on the window the host shows
while the page's session is open, through the system's input, reported to
the page's pointer functions and handed on by them (as a page's mouse
functions do in IE mode); the input submitted is the PIN pressed."""

import argparse
import base64
import subprocess
import sys

import browser_session as bs
from browser_session import check, check_equal

PIN = [2, 5, 8, 0]
IMAGE_ID = 77


def codes(answer):
    return (answer or {}).get("pluginRetCode"), (answer or {}).get("fnRetCode")


def centre(digit):
    """The client point of a digit's button on the pad of display_flow.js (kind 1: 1 to 9 in reading order,
    0 alone in the middle of the fourth row; 40 x 30 buttons 4 apart from 14,16)."""
    index = 10 if digit == 0 else digit - 1
    return 14 + (index % 3) * 44 + 20, 16 + (index // 3) * 34 + 15


def wine_probe(probe, *args):
    done = subprocess.run(["wine", probe] + [str(a) for a in args], stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=60)
    check_equal(done.returncode, 0, "window_probe %s; its errors: %r" % (" ".join(map(str, args)), done.stderr))
    return done.stdout.decode("utf-8")


def host_windows(probe):
    """(state, title) of each host window on the screen."""
    return [tuple(line.split(" ", 1)) for line in wine_probe(probe, "list").splitlines()]


BIGINT_CALL = """async () => await new Promise((resolve) => {
    addEventListener("message", (e) => {
        const m = e.data && e.data.channel === "zor:extension-to-page" && e.data.message;
        if (m && m.id === 99) resolve(m);
    });
    postMessage({channel: "zor:page-to-extension", id: 99, method: "mekGetVersion", args: [10n], deadline: 5000}, "*");
})"""


class DisplayTest:
    def __init__(self, browser, probe):
        self.browser = browser
        self.probe = probe
        self.driver = browser.driver

    def activate(self):
        """A click on the document the driver is in: the user's interaction a display session needs."""
        self.driver.find_element("tag name", "html").click()

    def visible_windows(self):
        return [title for state, title in host_windows(self.probe) if state == "visible"]

    def check_opened(self, opened):
        check_equal(opened["eventsSet"], True, "setDisplayEventsCallback")
        check_equal(codes(opened["init"]), (0, 0), "mekInit")
        check_equal(codes(opened["session"]), (0, 0), "mekEstablishSession")
        check_equal(codes(opened["pad"]), (0, 0), "mekCreateStdImage")
        check_equal(opened["pad"].get("ImageId"), IMAGE_ID, "the pad's image id")

    def check_submitted(self, done):
        check_equal(codes(done["submitted"]), (0, 0), "mekProcessSubmitAndGetResponse")
        check_equal(base64.b64decode("".join(done["submitted"]["ClientInput"].split())),
                    ("%d:%s" % (IMAGE_ID, "".join(map(str, PIN)))).encode(), "the input submitted")
        check_equal(codes(done["closed"]), (0, 0), "mekCloseSession")
        check_equal(codes(done["deinit"]), (0, 0), "mekDeInit")

    def pin_pad(self):
        self.browser.open("localhost", "display.html")
        self.activate()
        self.check_opened(self.browser.run("async () => await DisplayFlow.open()"))
        # Three input events 100 ms apart after the session's registration (ZORSIM_DISPLAY_EVENTS).
        check_equal(self.browser.run("async () => await DisplayFlow.eventsWhen(3, 5000)"), [{"callback": 0}] * 3,
                    "the display's events")

        # A press on the pad beside its buttons enters nothing.
        presses = [(6, 6)] + [centre(digit) for digit in PIN]
        for x, y in presses:
            answers = self.browser.run("async (x, y) => await DisplayFlow.press(x, y)", x, y)
            check_equal([codes(answers["down"]), codes(answers["up"])], [(0, 0), (0, 0)], "a press at %d,%d" % (x, y))
        self.check_submitted(self.browser.run("async () => await DisplayFlow.submit()"))

    def users_pin_pad(self):
        earlier = self.browser.host.started()
        self.browser.open("localhost", "display.html")
        for pid in earlier:
            self.browser.host.wait_gone(pid)
        self.activate()
        opened = self.browser.run("async () => await DisplayFlow.openForUser()")
        check_equal((opened["downSet"], opened["upSet"]), (True, True), "the pointer functions set")
        self.check_opened(opened)
        title = "Secure input for http://localhost:%d" % self.browser.server.port
        check_equal(host_windows(self.probe), [("visible", title)], "the host's window during the session")

        presses = [(6, 6)] + [centre(digit) for digit in PIN]
        for x, y in presses:
            wine_probe(self.probe, "press", x, y)
        got = self.browser.run("async (n) => await DisplayFlow.handedWhen(n, 10000)", 2 * len(presses))
        points = ["{%d,%d}" % press for press in presses]
        check_equal(got["pointer"], [{"kind": kind, "point": point} for point in points for kind in ("down", "up")],
                    "the points the page's pointer functions got")
        check_equal([(h["kind"], codes(h["answer"])) for h in got["handed"]],
                    [(kind, (0, 0)) for _ in presses for kind in ("down", "up")], "the display's answers")

        self.check_submitted(self.browser.run("async () => await DisplayFlow.submit()"))
        check_equal(host_windows(self.probe), [("hidden", title)], "the host's window after the session")

    def who_may_open_the_window(self):
        """Only the top-level document, or a frame of its origin, and only after the user interacted."""
        title = "Secure input for http://localhost:%d" % self.browser.server.port
        self.browser.open("localhost", "display.html")
        answer = self.browser.run("async () => await DisplayFlow.open()")
        check_equal(answer.get("code"), "refused-activation", "a page the user never touched: %r" % answer)
        check_equal(self.visible_windows(), [], "windows on the screen")
        self.browser.open("localhost", "frames.html?frame=" + self.browser.server.url("127.0.0.1", "display.html"))
        self.browser.run("async () => { await window.frameLoaded; }")
        self.driver.switch_to.frame(self.driver.find_element("tag name", "iframe"))
        self.activate()
        answer = self.browser.run("async () => await DisplayFlow.open()")
        check_equal(answer.get("code"), "refused-frame", "a frame of another origin: %r" % answer)
        self.driver.switch_to.default_content()
        check_equal(self.visible_windows(), [], "windows on the screen")
        self.browser.open("localhost", "frames.html?frame=" + self.browser.server.url("localhost", "display.html"))
        self.browser.run("async () => { await window.frameLoaded; }")
        self.driver.switch_to.frame(self.driver.find_element("tag name", "iframe"))
        self.activate()
        self.check_opened(self.browser.run("async () => await DisplayFlow.open()"))
        check_equal(self.visible_windows(), [title], "the window of a frame of the page's origin")
        check_equal(codes(self.browser.run("async () => await zor.mekCloseSession()")), (0, 0), "mekCloseSession")
        self.driver.switch_to.default_content()

    def closed_by_the_user(self):
        self.browser.open("localhost", "display.html")
        self.activate()
        self.check_opened(self.browser.run("async () => await DisplayFlow.open()"))
        check_equal(len(self.visible_windows()), 1, "the window during the session")
        check_equal(len(self.browser.run("async () => await DisplayFlow.eventsWhen(3, 5000)")), 3,
                    "the session's own events")
        wine_probe(self.probe, "close")
        # The cancelled entry may signal an event of its own before the session ends.
        events = self.browser.run("""async () => {
            const deadline = Date.now() + 10000;
            let events = [];
            while (Date.now() < deadline && !events.some((e) => e.closed)) events = await DisplayFlow.eventsWhen(99, 50);
            return events;
        }""")
        check_equal([e for e in events[3:] if e.get("closed")], [{"callback": 0, "closed": True}],
                    "what the page's display-events function heard after the close: %r" % events)
        check_equal(events[-1], {"callback": 0, "closed": True}, "the close is the last the page heard")
        check_equal(self.visible_windows(), [], "windows after the user closed it")
        # The session ended with the window: a new one opens, and ends as usual.
        check_equal(codes(self.browser.run("async () => await zor.mekEstablishSession()")), (0, 0),
                    "a new session")
        check_equal(len(self.visible_windows()), 1, "the window of the new session")
        check_equal(codes(self.browser.run("async () => await zor.mekCloseSession()")), (0, 0), "mekCloseSession")
        check_equal(codes(self.browser.run("async () => await zor.mekDeInit()")), (0, 0), "mekDeInit")

    def calls_the_browser_cannot_carry_keep_the_session(self):
        self.browser.open("localhost", "display.html")
        self.activate()
        before = len(self.browser.host.started())
        self.check_opened(self.browser.run("async () => await DisplayFlow.open()"))
        answer = self.browser.run("async () => await zor.mekGetVersion('a'.repeat(65 * 1024 * 1024))")
        check_equal(answer.get("code"), "too-large", "an argument over the browser's limit: %r" % answer)
        check_equal(self.browser.run(BIGINT_CALL).get("code"), "argument-not-carried", "a BigInt posted raw")
        check_equal(codes(self.browser.run("async () => await zor.mekCloseSession()")), (0, 0),
                    "the session closed on the same control")
        check_equal(codes(self.browser.run("async () => await zor.mekDeInit()")), (0, 0), "mekDeInit")
        check_equal(len(self.browser.host.started()), before + 1, "hosts started for the page")

    def values_as_ie_mode_passes_them(self):
        """An object where the control takes a function, and numbers JSON has no form for."""
        self.browser.open("localhost", "display.html")
        answers = self.browser.run("""async () => [await zor.setMouseDownCallback({}),
            await zor.setDisplayEventsCallback([]), await zor.setMouseUpCallback("f"),
            await zor.mekStatusToString(NaN)]""")
        check_equal(answers[:3], [True, True, False], "the setters given an object, an array and a text")
        check(isinstance(answers[3], dict) and "status" in answers[3], "mekStatusToString(NaN): %r" % answers[3])
        # Out of a 32-bit integer's range, as IE mode's automation refuses it too.
        answer = self.browser.run("async () => await zor.mekStatusToString(Infinity)")
        check_equal(answer.get("code"), "argument-refused", "mekStatusToString(Infinity): %r" % answer)

    def cases(self):
        return [(name, getattr(self, name)) for name in (
            "pin_pad", "users_pin_pad", "who_may_open_the_window", "closed_by_the_user",
            "calls_the_browser_cannot_carry_keep_the_session", "values_as_ie_mode_passes_them")]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--host", required=True, help="zorbridge.exe")
    parser.add_argument("--work", required=True)
    parser.add_argument("--window-probe", required=True, help="window_probe.exe")
    args = parser.parse_args()
    browser = bs.Browser(args.work, args.host, {"ZORSIM_DISPLAY_EVENTS": "36,1,3,100"})
    try:
        status = bs.run_cases(DisplayTest(browser, args.window_probe).cases())
    finally:
        browser.close()
    if status == 0:
        print("display ok")
    return status


if __name__ == "__main__":
    sys.exit(main())
