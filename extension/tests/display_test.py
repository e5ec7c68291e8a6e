#!/usr/bin/env python3
"""A PIN pad through the extension and the real host against the simulated
display: drawn in the host's window, pressed with the system's pointer on
the Xvfb display (xdotool), each press and release handed by the page's
mouse functions to the display as a page does in IE mode, and the input
submitted."""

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


def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], check=True, capture_output=True,
                          text=True).stdout


def host_window(pid):
    """The screen rectangle (x, y, width, height) of the host process's largest visible window."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True)
    windows = []
    for window in found.stdout.split():
        geometry = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
        windows.append(tuple(int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")))
    check(windows, "host %d has a visible window" % pid)
    return max(windows, key=lambda w: w[2] * w[3])


def click(x, y):
    xdotool("mousemove", "--sync", x, y, "click", 1)


class DisplayTest:
    def __init__(self, browser):
        self.browser = browser

    def points(self, count):
        return self.browser.run("async (n) => await DisplayFlow.pointsWhen(n, 5000)", count)

    def pin_pad(self):
        self.browser.open("localhost", "display.html")
        before = set(self.browser.host.started())
        opened = self.browser.run("async () => await DisplayFlow.open()")
        check_equal(codes(opened["init"]), (0, 0), "mekInit")
        check(codes(opened["session"]) in ((0, 0), (0, 42)), "mekEstablishSession: %r" % opened["session"])
        check_equal([opened["down"], opened["up"]], [True, True], "both mouse functions set")
        check_equal(codes(opened["pad"]), (0, 0), "mekCreateStdImage")
        check_equal(opened["pad"].get("ImageId"), IMAGE_ID, "the pad's image id")
        (pid,) = set(self.browser.host.started()) - before

        # Where the control's client area is on the screen: a press inside the image's bounds but on no button.
        x, y, _, _ = host_window(pid)
        click(x + 5, y + 5)
        calibration = self.points(2)
        check_equal([p["kind"] for p in calibration], ["down", "up"], "a press on the host's window reached the page")
        left, top = x + 5 - calibration[0]["x"], y + 5 - calibration[0]["y"]

        for digit in PIN:
            cx, cy = centre(digit)
            click(left + cx, top + cy)
        expected = [(kind, *centre(digit)) for digit in PIN for kind in ("down", "up")]
        pressed = self.points(len(expected))
        check_equal([(p["kind"], p["x"], p["y"]) for p in pressed], expected, "the PIN's presses and releases")
        check_equal([codes(p["answer"]) for p in pressed], [(0, 0)] * len(expected), "each handed to the display")

        done = self.browser.run("async () => await DisplayFlow.submit()")
        check_equal(codes(done["submitted"]), (0, 0), "mekProcessSubmitAndGetResponse")
        check_equal(base64.b64decode("".join(done["submitted"]["ClientInput"].split())),
                    ("%d:%s" % (IMAGE_ID, "".join(map(str, PIN)))).encode(), "the input submitted")
        check_equal(done["count"].get("ButtonUpCount"), 1 + len(PIN), "releases counted on the pad")
        check_equal(codes(done["closed"]), (0, 0), "mekCloseSession")
        check_equal(codes(done["deinit"]), (0, 0), "mekDeInit")

    def cases(self):
        return [("pin_pad", self.pin_pad)]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--host", required=True, help="zorbridge.exe")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    browser = bs.Browser(args.work, args.host)
    try:
        status = bs.run_cases(DisplayTest(browser).cases())
    finally:
        browser.close()
    if status == 0:
        print("display ok")
    return status


if __name__ == "__main__":
    sys.exit(main())
