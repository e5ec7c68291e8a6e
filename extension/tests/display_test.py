#!/usr/bin/env python3
"""A PIN pad through the extension and the real host against the simulated
display, in the host's (hidden) window: the display's events reach the
page's function, the page hands presses on the pad's buttons to the display
with their points (as its mouse functions do in IE mode), and the input it
submits is the PIN pressed."""

import argparse
import base64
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


class DisplayTest:
    def __init__(self, browser):
        self.browser = browser

    def pin_pad(self):
        self.browser.open("localhost", "display.html")
        opened = self.browser.run("async () => await DisplayFlow.open()")
        check_equal(opened["eventsSet"], True, "setDisplayEventsCallback")
        check_equal(codes(opened["init"]), (0, 0), "mekInit")
        check_equal(codes(opened["session"]), (0, 0), "mekEstablishSession")
        check_equal(codes(opened["pad"]), (0, 0), "mekCreateStdImage")
        check_equal(opened["pad"].get("ImageId"), IMAGE_ID, "the pad's image id")
        # Three input events 100 ms apart after the session's registration (ZORSIM_DISPLAY_EVENTS).
        check_equal(self.browser.run("async () => await DisplayFlow.eventsWhen(3, 5000)"), [{"callback": 0}] * 3,
                    "the display's events")

        # A press on the pad beside its buttons enters nothing.
        presses = [(6, 6)] + [centre(digit) for digit in PIN]
        for x, y in presses:
            answers = self.browser.run("async (x, y) => await DisplayFlow.press(x, y)", x, y)
            check_equal([codes(answers["down"]), codes(answers["up"])], [(0, 0), (0, 0)], "a press at %d,%d" % (x, y))

        done = self.browser.run("async () => await DisplayFlow.submit()")
        check_equal(codes(done["submitted"]), (0, 0), "mekProcessSubmitAndGetResponse")
        check_equal(base64.b64decode("".join(done["submitted"]["ClientInput"].split())),
                    ("%d:%s" % (IMAGE_ID, "".join(map(str, PIN)))).encode(), "the input submitted")
        check_equal(codes(done["closed"]), (0, 0), "mekCloseSession")
        check_equal(codes(done["deinit"]), (0, 0), "mekDeInit")

    def cases(self):
        return [("pin_pad", self.pin_pad)]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--host", required=True, help="zorbridge.exe")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    browser = bs.Browser(args.work, args.host, {"ZORSIM_DISPLAY_EVENTS": "36,1,3,100"})
    try:
        status = bs.run_cases(DisplayTest(browser).cases())
    finally:
        browser.close()
    if status == 0:
        print("display ok")
    return status


if __name__ == "__main__":
    sys.exit(main())
