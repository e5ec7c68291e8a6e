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
from browser_session import check_equal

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


class DisplayTest:
    def __init__(self, browser, probe):
        self.browser = browser
        self.probe = probe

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

    def cases(self):
        return [("pin_pad", self.pin_pad), ("users_pin_pad", self.users_pin_pad)]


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
