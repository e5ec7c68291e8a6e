#!/usr/bin/env python3
"""zorbridge alone, fed frames on its standard input as a browser does, under
Wine: opening a page (secure and refused addresses), calls against the
simulated devices, numbers JSON cannot write, the framing's edge cases, the
kind (code) of every error, answers over the browser's limit, callbacks,
requests that arrive while a method runs a message loop, the host's window on
the screen while the page has a display session and closed by the user, and
the end of the page. After every case the host has exited with status 0,
written nothing but whole frames to its standard output and warned of nothing.
"""

import argparse
import base64
import json
import os
import queue
import re
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from checks import Failure, check, check_equal  # noqa: E402

SETTINGS_KEY = "HKLM\\Software\\Orvex\\Services\\ZOR"
PROFILE = "bridge_host"
PROFILE_KEY = "HKCU\\Software\\ZorSimulators\\Agent\\" + PROFILE
PAGE_URL = "https://bank.example/login?step=1"
ORIGIN_FOLDER = "https_bank.example"
MAX_INPUT = 16 * 1024 * 1024
MAX_OUTPUT = 1024 * 1024
TIMEOUT = 30


def frame(message):
    data = message if isinstance(message, bytes) else json.dumps(message).encode("utf-8")
    return struct.pack("<I", len(data)) + data


class Bridge:
    """One host process: frames in, frames out, read by a thread of its own."""

    def __init__(self, args, env=None, options=()):
        self.args = args
        self.err = tempfile.TemporaryFile()
        environment = dict(os.environ, ZORSIM_AGENT_PROFILE=PROFILE)
        environment.update(env or {})
        self.process = subprocess.Popen([args.wine_run, args.bridge] + list(options), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.err, env=environment)
        self.frames = queue.Queue()
        self.stray = []
        self.oversized = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        out = self.process.stdout
        while True:
            header = out.read(4)
            if len(header) < 4:
                if header:
                    self.stray.append(header)
                break
            length = struct.unpack("<I", header)[0]
            if length > MAX_OUTPUT:
                self.oversized.append(length)
            data = out.read(length)
            if len(data) < length:
                self.stray.append(header + data)
                break
            try:
                self.frames.put(json.loads(data.decode("utf-8")))
            except ValueError:
                self.stray.append(data)
        self.frames.put(None)

    def write(self, data, flush=True):
        self.process.stdin.write(data)
        if flush:
            self.process.stdin.flush()

    def send(self, message):
        self.write(frame(message))

    def receive(self):
        try:
            message = self.frames.get(timeout=TIMEOUT)
        except queue.Empty:
            raise Failure("no answer within %d s" % TIMEOUT)
        check(message is not None, "the host ended its output early; its errors:\n" + self.errors())
        return message

    def call(self, id, method, *args):
        self.send({"type": "call", "id": id, "method": method, "args": list(args)})
        answer = self.receive()
        check_equal(answer.get("type"), "result", "the answer of %s %r" % (method, answer))
        check_equal(answer.get("id"), id, "the id of the answer of " + method)
        return answer["value"]

    def error(self, code, id=None):
        """The text of the error that comes next, which must be of the kind `code` and answer `id`."""
        answer = self.receive()
        check_equal(answer.get("type"), "error", "an error answer %r" % answer)
        check_equal(sorted(answer), ["code", "error", "id", "type"], "the members of the error %r" % answer)
        check_equal((answer["id"], answer["code"]), (id, code), "the id and code of the error %r" % answer)
        return answer["error"]

    def open(self, url=PAGE_URL, page="tab1:0"):
        self.send({"type": "open", "page": page, "url": url})
        check_equal(self.receive(), {"type": "opened", "page": page}, "the answer of open")

    def errors(self):
        self.err.seek(0)
        return self.err.read().decode("utf-8", "replace")

    def finish(self, close=True):
        """Ends the page (a "close", or the end of the input) and checks how the host went."""
        if close:
            self.send({"type": "close"})
        self.process.stdin.close()
        try:
            status = self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the host did not exit")
        self.reader.join(timeout=TIMEOUT)
        left = []
        while not self.frames.empty():
            message = self.frames.get()
            if message is not None:
                left.append(message)
        check_equal(left, [], "messages nobody asked for")
        check_equal(self.stray, [], "bytes on the output that are no frames")
        check_equal(self.oversized, [], "lengths of frames over the browser's limit, which would end the host")
        check_equal(status, 0, "exit status; errors:\n" + self.errors())
        check("warning" not in self.errors(), "the host warned:\n" + self.errors())


class Machine:
    """The simulated devices' install folder, the agent's profile and the
    files of the page's origin, made for the test and taken away after it."""

    def __init__(self, args):
        self.args = args
        self.webapi = os.path.join(args.prefix, "drive_c", "users", os.environ.get("USER", "root"), "AppData",
                                   "LocalLow", "Orvex", "webapi")
        self.made = []
        self.saved = []

    def reg(self, *args):
        done = subprocess.run([self.args.wine_run, "reg"] + list(args), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return done.returncode

    def setting(self, name, kind, value):
        check_equal(self.reg("add", PROFILE_KEY, "/v", name, "/t", kind, "/d", str(value), "/f"), 0,
                    "setting " + name)

    def remove_setting(self, name):
        self.reg("delete", PROFILE_KEY, "/v", name, "/f")

    def place(self, relative, text):
        path = os.path.join(self.webapi, *relative.split("/"))
        folder = os.path.dirname(path)
        missing = []
        while not os.path.isdir(folder):
            missing.append(folder)
            folder = os.path.dirname(folder)
        for made in reversed(missing):
            os.mkdir(made)
            self.made.append(made)
        if os.path.exists(path):
            with open(path) as f:
                self.saved.append((path, f.read()))
        else:
            self.made.append(path)
        with open(path, "w") as f:
            f.write(text)

    def __enter__(self):
        devices = "Z:" + self.args.devices.replace("/", "\\") + "\\"
        check_equal(self.reg("add", SETTINGS_KEY, "/v", "FILELOCALE", "/t", "REG_SZ", "/d", devices, "/f", "/reg:32"),
                    0, "the install folder setting")
        self.reg("delete", PROFILE_KEY, "/f")
        self.setting("EventCount", "REG_DWORD", 0)
        # The agent is called only while the updater's last run is recent.
        self.place("lastUpdatewin32-ie", "%d\n" % (int(time.time()) - 60))
        return self

    def __exit__(self, *exc):
        for path, text in self.saved:
            with open(path, "w") as f:
                f.write(text)
        for path in reversed(self.made):
            if os.path.isdir(path):
                os.rmdir(path)
            else:
                os.remove(path)
        self.reg("delete", PROFILE_KEY, "/f")
        self.reg("delete", SETTINGS_KEY, "/v", "FILELOCALE", "/f", "/reg:32")


def refused_pages(args, machine):
    for url in ("http://bank.example/login", "file:///C:/pages/login.html", "http://localhost.evil.example/",
                "http://127.0.0.1@evil.example/", "https://bank.example:99999/"):
        bridge = Bridge(args)
        bridge.send({"type": "open", "page": "p", "url": url})
        refusal = bridge.error("refused-context")
        check(url in refusal or "cannot be read as a URL" in refusal, "the refusal of %s: %s" % (url, refusal))
        # The page stays without a control, whatever comes next.
        bridge.send({"type": "call", "id": 1, "method": "getVersion", "args": []})
        check_equal(bridge.error("refused-context", 1), refusal, "a call after the refusal of " + url)
        bridge.send({"type": "open", "page": "p", "url": PAGE_URL})
        check_equal(bridge.error("refused-context"), refusal, "a second open after the refusal of " + url)
        bridge.finish()


def calls_before_open(args, machine):
    bridge = Bridge(args)
    bridge.send({"type": "call", "id": 4, "method": "getVersion", "args": []})
    check("no page is open" in bridge.error("bad-call", 4), "a call before open")
    bridge.open()
    check_equal(bridge.call(5, "getVersion"), "5.0.5", "getVersion once open")
    bridge.finish()


def calls(args, machine):
    machine.place("ZOR_tokens/%s/alpha" % ORIGIN_FOLDER, "first token")
    machine.place("ZOR_tokens/%s/Beta" % ORIGIN_FOLDER, "second token")
    machine.place("ZOR_tokens/https_other.example/gamma", "another origin's token")
    bridge = Bridge(args)
    bridge.open()
    bridge.send({"type": "open", "page": "tab1:0", "url": "https://other.example/"})
    check("open already" in bridge.error("bad-call"), "a second open")
    check_equal(bridge.call(1, "getVersion"), "5.0.5", "getVersion")
    version = bridge.call(2, "tavGetVersion")
    check_equal((version["pluginRetCode"], version["fnRetCode"]), (0, 0), "tavGetVersion codes")
    check_equal(version["version"] & 0xFF, 3, "the agent's generation in its version")
    check_equal(bridge.call(3, "tavInit"), {"pluginRetCode": 0, "fnRetCode": 0}, "tavInit")
    # The page's origin is the one the browser reported: another origin's tokens are not listed.
    tokens = bridge.call(4, "tavEnumerateTokensDomainBinding")
    tokens["tokenFileNames"].sort()
    check_equal(tokens, {"pluginRetCode": 0, "fnRetCode": 0, "tokenFileNames": ["Beta", "alpha"]},
                "the origin's token files")
    check_equal(bridge.call(5, "setMouseUpCallback", 12), False, "a callback setter given a number")
    check_equal(bridge.call(6, "mekGetVersion", ""), None, "a method that answers null")
    status = bridge.call(7, "mekStatusToString", "4")
    check_equal(status["status"], "Unknown session: it was never opened or has been closed",
                "a text argument coerced to a number")
    check_equal(bridge.call(8, "tavDeInit")["pluginRetCode"], 0, "tavDeInit")
    bridge.finish()


def non_finite_numbers(args, machine):
    """NaN and the infinities, which JSON cannot write, reach the control's dispatch as the doubles page script
    passes: its type information takes NaN for a 32-bit integer and finds an infinity out of range, as for a
    page in the browser's own ActiveX mode. What only looks like one is an object, refused by the host."""
    bridge = Bridge(args)
    bridge.open()
    # Which integer NaN becomes is the platform's conversion's (Wine's: 2147483647); the display has no such status.
    status = bridge.call(1, "mekStatusToString", {"number": "NaN"})
    check(re.fullmatch(r"Unknown status -?\d+", status.get("status", "")), "the status text of NaN: %r" % status)
    cases = [
        ({"number": "Infinity"}, "mekStatusToString: argument 1 is out of range"),
        ({"number": "-Infinity"}, "mekStatusToString: argument 1 is out of range"),
        ({"number": "nan"}, "mekStatusToString: argument 1 is an object that is no callback"),
        ({"number": "NaN", "callback": "h"}, "mekStatusToString: argument 1 is an object that is no callback"),
    ]
    for id, (argument, error) in enumerate(cases, 2):
        bridge.send({"type": "call", "id": id, "method": "mekStatusToString", "args": [argument]})
        got = bridge.error("argument-refused", id)
        check(got.startswith(error), "%r: %r, expected %r" % (argument, got, error))
    bridge.finish()


def framing(args, machine):
    bridge = Bridge(args)
    bridge.open()

    def still_works(what, id=99):
        check_equal(bridge.call(id, "getVersion"), "5.0.5", "the call after " + what)

    # A frame written in pieces, with pauses between them.
    data = frame({"type": "call", "id": 1, "method": "getVersion", "args": []})
    for piece in (data[:1], data[1:4], data[4:9], data[9:]):
        bridge.write(piece)
        time.sleep(0.2)
    check_equal(bridge.receive(), {"type": "result", "id": 1, "value": "5.0.5"}, "a frame written in pieces")

    # A length over the limit: its bytes are skipped, the next frame is read.
    bridge.write(struct.pack("<I", MAX_INPUT + 1), flush=False)
    chunk = b"x" * (1024 * 1024)
    for _ in range(16):
        bridge.write(chunk, flush=False)
    bridge.write(b"x" + frame({"type": "call", "id": 2, "method": "getVersion", "args": []}))
    check("over the limit of 16777216 bytes" in bridge.error("too-large"), "a frame over the limit")
    check_equal(bridge.receive(), {"type": "result", "id": 2, "value": "5.0.5"}, "the frame after a skipped one")

    # The largest frame the browser may send is read.
    big = {"type": "call", "id": 3, "method": "mekStatusToString", "args": ["7"], "pad": ""}
    big["pad"] = "y" * (MAX_INPUT - len(json.dumps(big)))
    check_equal(len(json.dumps(big)), MAX_INPUT, "the largest frame's size")
    bridge.send(big)
    check_equal(bridge.receive()["id"], 3, "the largest frame")

    cases = [
        (b"", None, "bad-call", "the message is no JSON"),
        (b"{\"type\":\"call\",", None, "bad-call", "the message is no JSON"),
        (b"\"\xff\"", None, "bad-call", "the message is no JSON"),
        (b"[]", None, "bad-call", "a message must be a JSON object"),
        ({"type": "launch", "id": 10}, 10, "bad-call", "unknown message type \"launch\""),
        ({"type": "call", "id": 11, "method": "noSuchMethod", "args": []}, 11, "bad-call",
         "unknown method \"noSuchMethod\""),
        ({"type": "call", "id": 12, "method": "QueryInterface", "args": []}, 12, "bad-call",
         "unknown method \"QueryInterface\""),
        ({"type": "call", "id": 13, "method": "GETVERSION", "args": []}, 13, "bad-call",
         "unknown method \"GETVERSION\""),
        ({"type": "call", "id": 14, "method": "mekStatusToString", "args": []}, 14, "argument-refused",
         "mekStatusToString takes 1 argument, not 0"),
        ({"type": "call", "id": 15, "method": "getVersion", "args": [1]}, 15, "argument-refused",
         "getVersion takes 0 arguments, not 1"),
        ({"type": "call", "id": 16, "method": "mekStatusToString", "args": ["four"]}, 16, "argument-refused",
         "mekStatusToString: argument 1 has a type the method cannot take"),
        ({"type": "call", "id": 17, "method": "mekStatusToString", "args": [1e12]}, 17, "argument-refused",
         "mekStatusToString: argument 1 is out of range"),
        ({"type": "call", "id": 18, "method": "tavStartProvisioning", "args": [None]}, 18, "argument-refused",
         "tavStartProvisioning: argument 1 has a type the method cannot take"),
        ({"type": "call", "id": 23, "method": "tavReceiveData", "args": ["a", "four", 600, 0]}, 23,
         "argument-refused",
         "tavReceiveData: argument 2 has a type the method cannot take"),
        ({"type": "call", "id": 24, "method": "tavReceiveData", "args": ["a", 1, 1e12, 0]}, 24, "argument-refused",
         "tavReceiveData: argument 3 is out of range"),
        ({"type": "call", "id": 19, "method": "mekInit", "args": [1, [2]]}, 19, "argument-refused",
         "mekInit: argument 2 is array"),
        ({"type": "call", "id": 20, "method": "mekInit", "args": [1, {"a": 1}]}, 20, "argument-refused",
         "mekInit: argument 2 is an object that is no callback"),
        ({"type": "call", "id": "21", "method": "getVersion", "args": []}, None, "bad-call",
         "a call needs an integer \"id\""),
        (b"{\"type\":\"call\",\"id\":22,\"method\":\"getVersion\",\"args\":[1e400]}", None, "bad-call",
         "the message is no JSON"),
        ({"type": "call", "id": 25, "method": "mekInit", "args": [1, [[[[[[[[[[[[[[[[["deep"]]]]]]]]]]]]]]]]]]}, 25,
         "bad-call", "the message nests deeper than 16 levels"),
    ]
    for message, id, code, error in cases:
        bridge.write(frame(message))
        got = bridge.error(code, id)
        check(got.startswith(error), "%r: %r, expected %r" % (message, got, error))
        still_works(repr(message))
    bridge.finish()


def error_codes(args, machine):
    """One error of each kind that the bytes a browser sends can cause, its code beside its text (the
    other cases check the code of every error they meet). A refused open is repeated for what follows."""
    open_insecure = frame({"type": "open", "page": "p", "url": "http://bank.example/"})
    open_secure = frame({"type": "open", "page": "p", "url": PAGE_URL})
    cases = [
        # (host options, the page opened first, bytes, id, code, start of the text)
        ((), False, open_insecure, None, "refused-context", "the page http://bank.example/ is no secure context"),
        (("--dll", "/nonexistent-zorbridge/zorActiveX.dll"), False, open_secure, None, "host-unavailable",
         "the control cannot be opened: cannot load "),
        ((), True, struct.pack("<I", MAX_INPUT + 1), None, "too-large",
         "a message of 16777217 bytes is over the limit of 16777216 bytes: skipped"),
        ((), True, frame({"type": "call", "id": 1, "method": "getVersion", "args": [1]}), 1, "argument-refused",
         "getVersion takes 0 arguments, not 1"),
        ((), True, frame({"type": "call", "id": 2, "method": "getVersion"}), 2, "bad-call",
         "a call needs an \"args\" array"),
    ]
    for options, opened, data, id, code, text in cases:
        bridge = Bridge(args, options=options)
        if opened:
            bridge.open()
        bridge.write(data)
        got = bridge.error(code, id)
        check(got.startswith(text), "%s: %r, expected %r" % (code, got, text))
        if not opened:
            bridge.send({"type": "call", "id": 9, "method": "getVersion", "args": []})
            check_equal(bridge.error(code, 9), got, "a call after the refusal (%s)" % code)
        # The end of the input, which a skipped frame's bytes would swallow a "close" into.
        bridge.finish(close=False)


def answer_over_limit(args, machine):
    # Enough token files with long names that their list is over 1 MiB.
    names = ["%05d-%s" % (i, "n" * 174) for i in range(6000)]
    for name in names:
        machine.place("ZOR_tokens/%s/%s" % (ORIGIN_FOLDER, name), "")
    bridge = Bridge(args)
    bridge.open()
    bridge.send({"type": "call", "id": 1, "method": "tavEnumerateTokensDomainBinding", "args": []})
    refusal = bridge.error("too-large", 1)
    expected = len(json.dumps({"type": "result", "id": 1, "value": {"fnRetCode": 0, "pluginRetCode": 0,
                                                                   "tokenFileNames": names}}, separators=(",", ":")))
    check(expected > MAX_OUTPUT, "the answer is over the limit")
    check_equal(refusal, "the answer of tavEnumerateTokensDomainBinding is %d bytes, over the browser's limit of "
                "1048576 bytes: not sent" % expected, "an answer over the limit")
    check_equal(bridge.call(2, "getVersion"), "5.0.5", "the call after an answer over the limit")
    # The display's raw exchange, within the limit.
    check_equal(bridge.call(3, "mekInit", 1, "F04F525645584F415448000000000001")["pluginRetCode"], 0, "mekInit")
    check_equal(bridge.call(4, "mekEstablishSession")["pluginRetCode"], 0, "mekEstablishSession")
    data = bytes(i % 251 for i in range(3000))
    echo = bridge.call(5, "mekSendRecv", 1, base64.b64encode(data).decode(), len(data), 0)
    check_equal(base64.b64decode(echo["b64MekData"]), data, "the display's echo")
    check_equal(bridge.call(6, "mekCloseSession")["pluginRetCode"], 0, "mekCloseSession")
    check_equal(bridge.call(7, "mekDeInit")["pluginRetCode"], 0, "mekDeInit")
    bridge.finish()


def errors_within_output_limit(args, machine):
    """Whatever length the page gives what an error repeats, the error stays within the browser's limit
    (a frame one byte over it ends the host), and the next call is answered."""
    size = 2000000
    marked = "\u2026 (%d bytes in all)" % size
    machine.setting("EventCount", "REG_DWORD", 1)
    machine.setting("EventDelayMs", "REG_DWORD", 20)
    bridge = Bridge(args)
    bridge.open()
    cases = [
        ({"type": "call", "id": 1, "method": "m" * size, "args": []}, 1, "bad-call",
         "unknown method \"%s%s\"" % ("m" * 64, marked)),
        ({"type": "call", "id": 2, "method": "m" * size, "args": ["a", [1]]}, 2, "argument-refused",
         "%s%s: argument 2 is array" % ("m" * 64, marked)),
        ({"type": "t" * size, "id": 3}, 3, "bad-call", "unknown message type \"%s%s\"" % ("t" * 64, marked)),
        # The JSON reader's account of the error repeats the text it stopped in.
        (b"\"" + b"s" * size + b"\x01\"", None, "bad-call", "the message is no JSON: "),
    ]
    for message, id, code, error in cases:
        bridge.write(frame(message))
        got = bridge.error(code, id)
        check(got.startswith(error) and len(got) < 70000, "%r...: %r..." % (repr(message)[:80], got[:300]))
        check_equal(bridge.call(10, "getVersion"), "5.0.5", "the call after " + repr(message)[:80])
    # A page function's handle, repeated when its call is too large to send.
    check_equal(bridge.call(11, "tavInit")["pluginRetCode"], 0, "tavInit")
    check_equal(bridge.call(12, "tavRegisterEventCallback", "demo-app", {"callback": "h" * size})["pluginRetCode"], 0,
                "tavRegisterEventCallback")
    refusal = bridge.error("too-large")
    check(refusal.startswith("the call of the page's function %s%s is " % ("h" * 64, marked)) and
          refusal.endswith(" bytes, over the browser's limit of 1048576 bytes: not sent"), "%r" % refusal[:300])
    check_equal(bridge.call(13, "tavUnRegisterEventCallback", "demo-app")["pluginRetCode"], 0, "unregistering")
    check_equal(bridge.call(14, "tavDeInit")["pluginRetCode"], 0, "tavDeInit")
    bridge.finish()

    # The last line: a message over the limit is never written, whatever made it (here the page's id that
    # "opened" repeats).
    bridge = Bridge(args)
    bridge.send({"type": "open", "page": "p" * size, "url": PAGE_URL})
    check(re.fullmatch(r"a message of \d+ bytes is over the browser's limit of 1048576 bytes: not sent",
                       bridge.error("too-large")), "an \"opened\" over the limit")
    check_equal(bridge.call(1, "getVersion"), "5.0.5", "the call after it")
    bridge.finish()


def agent_events(args, machine):
    machine.setting("EventCount", "REG_DWORD", 3)
    machine.setting("EventDelayMs", "REG_DWORD", 20)
    machine.setting("EventSource", "REG_DWORD", 7)
    bridge = Bridge(args)
    bridge.open(page="tab7:2")
    check_equal(bridge.call(1, "tavInit")["pluginRetCode"], 0, "tavInit")
    check_equal(bridge.call(2, "tavRegisterEventCallback", "demo-app", {"callback": "events-1"})["pluginRetCode"], 0,
                "tavRegisterEventCallback")
    expected = {"type": "callback", "page": "tab7:2", "callback": "events-1",
                "args": [{"appName": "demo-app", "dataSrc": 7,
                          "b64Data": base64.b64encode(b"USER_PRESENCE").decode() + "\n"}]}
    for i in range(3):
        check_equal(bridge.receive(), expected, "agent event %d" % i)
    check_equal(bridge.call(3, "tavUnRegisterEventCallback", "demo-app")["pluginRetCode"], 0, "unregistering")
    check_equal(bridge.call(4, "tavDeInit")["pluginRetCode"], 0, "tavDeInit")
    bridge.finish()


def display_events(args, machine):
    bridge = Bridge(args, env={"ZORSIM_DISPLAY_EVENTS": "36,1,2,50"})
    bridge.open()
    # A function passed where a text is declared is refused and never called.
    bridge.send({"type": "call", "id": 1, "method": "mekStatusToString", "args": [{"callback": "wrong"}]})
    check("argument 1 has a type" in bridge.error("argument-refused", 1), "a callback for a number")
    check_equal(bridge.call(2, "setDisplayEventsCallback", {"callback": "display"}), True,
                "setDisplayEventsCallback")
    check_equal(bridge.call(3, "mekInit", 1, "F04F525645584F415448000000000001")["pluginRetCode"], 0, "mekInit")
    check_equal(bridge.call(4, "mekEstablishSession")["pluginRetCode"], 0, "mekEstablishSession")
    # The hooks that carry display events are set once an image is up.
    image = bridge.call(5, "mekCreateStdImage", 1, 5, "{10,10}", "{200,180}", 0x203040, "{40,30}", 0x1080F0, 0,
                        0xFFEE00, 0, "{0,0}", "", 0, "")
    check_equal(image["pluginRetCode"], 0, "mekCreateStdImage")
    for i in range(2):
        check_equal(bridge.receive(), {"type": "callback", "page": "tab1:0", "callback": "display",
                                       "args": [{"callback": 0}]}, "display event %d" % i)
    check_equal(bridge.call(6, "mekCloseSession")["pluginRetCode"], 0, "mekCloseSession")
    check_equal(bridge.call(7, "mekDeInit")["pluginRetCode"], 0, "mekDeInit")
    bridge.finish()


def host_windows(args):
    """(state, title) of each host window, as the window probe sees them from another process."""
    done = subprocess.run([args.wine_run, args.window_probe, "list"], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=TIMEOUT)
    check_equal(done.returncode, 0, "the window probe's status; its errors: %r" % done.stderr)
    return [tuple(line.split(" ", 1)) for line in done.stdout.decode("utf-8").splitlines()]


def display_window(args, machine):
    title = "Secure input for https://bank.example:8443"
    bridge = Bridge(args)
    # The origin comes from the browser's address alone, in the form a user reads.
    bridge.open(url="https://Bank.Example:8443/pin/enter.html?user=mallory@bank.example#pad")
    hidden, visible = [("hidden", title)], [("visible", title)]
    check_equal(host_windows(args), hidden, "the window once open")
    steps = [
        # The display refuses a session before its initialisation, which the control answers as a success.
        ("mekEstablishSession", [], (0, 2), hidden),
        ("mekInit", [1, "F04F525645584F415448000000000001"], (0, 0), hidden),
        ("mekEstablishSession", [], (0, 0), visible),
        ("mekCreateStdImage", [1, 5, "{10,10}", "{200,180}", 0x203040, "{40,30}", 0x1080F0, 0, 0xFFEE00, 0, "{0,0}",
                               "", 0, ""], (0, 0), visible),
        ("mekCloseSession", [], (0, 0), hidden),
        ("mekEstablishSession", [], (0, 0), visible),
        ("mekDeInit", [], (0, 0), hidden),
        ("mekEstablishSession", [], (0, 2), hidden),
        ("mekInit", [1, "F04F525645584F415448000000000001"], (0, 0), hidden),
        ("mekEstablishSession", [], (0, 0), visible),
    ]
    for id, (method, call_args, expected, windows) in enumerate(steps, 1):
        answer = bridge.call(id, method, *call_args)
        check_equal((answer["pluginRetCode"], answer["fnRetCode"]), expected, "%d: %s" % (id, method))
        check_equal(host_windows(args), windows, "the window after %d: %s" % (id, method))
    # The page goes while its session is open.
    bridge.finish()
    check_equal(host_windows(args), [], "the windows once the host is gone")

    # A session whose events the display will not register is no session for the user.
    bridge = Bridge(args, env={"ZORSIM_DISPLAY_REFUSE_EVENTS": "1"})
    bridge.open()
    check_equal(bridge.call(1, "mekInit", 1, "F04F525645584F415448000000000001")["pluginRetCode"], 0, "mekInit")
    check_equal(bridge.call(2, "mekEstablishSession"), {"pluginRetCode": 16, "fnRetCode": 9},
                "mekEstablishSession with its events refused")
    check_equal(host_windows(args), [("hidden", "Secure input for https://bank.example")],
                "the window after a refused registration")
    bridge.finish()


def window_probe(args, *command):
    """The window probe's exit status, for a command that prints nothing."""
    done = subprocess.run([args.wine_run, args.window_probe] + list(command), stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=TIMEOUT)
    return done.returncode


def display_closed_by_user(args, machine):
    """The user closes the window a display session put on top of everything: the host ends the session as
    the page's own mekCancelButton and mekCloseSession would, hides the window and tells the page."""
    title = "Secure input for https://bank.example"
    closed = {"type": "displayClosed", "page": "tab3:1"}
    bridge = Bridge(args)
    bridge.open(page="tab3:1")
    # No session, no window to close: nothing is written.
    check(window_probe(args, "close") != 0, "the probe's close of a hidden window")
    check_equal(bridge.call(1, "mekInit", 1, "F04F525645584F415448000000000001")["pluginRetCode"], 0, "mekInit")
    check_equal(bridge.call(2, "mekEstablishSession"), {"pluginRetCode": 0, "fnRetCode": 0}, "mekEstablishSession")
    image = bridge.call(3, "mekCreateStdImage", 1, 5, "{10,10}", "{200,180}", 0x203040, "{40,30}", 0x1080F0, 0,
                        0xFFEE00, 0, "{0,0}", "", 0, "")
    check_equal(image["pluginRetCode"], 0, "mekCreateStdImage")
    check_equal(host_windows(args), [("visible", title)], "the window during the session")

    check_equal(window_probe(args, "close"), 0, "the probe's close")
    check_equal(bridge.receive(), closed, "the message of the user's close")
    check_equal(host_windows(args), [("hidden", title)], "the window after the user's close")
    check(window_probe(args, "close") != 0, "the probe's close once the window is hidden")
    # A new session opens, and the window comes back.
    check_equal(bridge.call(5, "mekEstablishSession"), {"pluginRetCode": 0, "fnRetCode": 0},
                "mekEstablishSession after the user's close")
    check_equal(host_windows(args), [("visible", title)], "the window of the new session")

    check_equal(window_probe(args, "close"), 0, "the probe's second close")
    check_equal(bridge.receive(), closed, "the message of the second close")
    # The display knows no session to close any more (4: unknown session).
    check_equal(bridge.call(6, "mekCloseSession"), {"pluginRetCode": 0, "fnRetCode": 4},
                "mekCloseSession after the user's close")
    check_equal(bridge.call(7, "mekDeInit")["pluginRetCode"], 0, "mekDeInit")
    check_equal(host_windows(args), [("hidden", title)], "the window at the end")
    bridge.finish()


def nested_message_loop(args, machine):
    # The agent runs the thread's queued messages inside these exports, as
    # a library that pumps while it works: the requests behind wait.
    machine.setting("PumpMessagesIn", "REG_SZ", "TAV_GetVersion")
    bridge = Bridge(args)
    bridge.open()
    calls = [(10, "tavGetVersion"), (11, "getVersion"), (12, "tavGetVersion"), (13, "getVersion")]
    bridge.write(b"".join(frame({"type": "call", "id": id, "method": method, "args": []}) for id, method in calls))
    answers = [bridge.receive() for _ in calls]
    check_equal([(a["type"], a["id"]) for a in answers], [("result", id) for id, _ in calls], "the answers' order")
    check_equal(answers[0]["value"]["pluginRetCode"], 0, "tavGetVersion inside the loop")
    # A close that arrives during the loop comes after the call's answer.
    bridge.write(frame({"type": "call", "id": 14, "method": "tavGetVersion", "args": []}) + frame({"type": "close"}))
    check_equal(bridge.receive()["id"], 14, "the call before the close")
    bridge.finish(close=False)
    machine.remove_setting("PumpMessagesIn")


def end_of_input(args, machine):
    bridge = Bridge(args)
    bridge.open()
    check_equal(bridge.call(1, "tavInit")["pluginRetCode"], 0, "tavInit")
    bridge.finish(close=False)

    bridge = Bridge(args)
    bridge.open()
    bridge.write(struct.pack("<I", 40) + b"{\"type\":")
    bridge.process.stdin.close()
    check_equal(bridge.error("bad-call"), "the input ended inside a message of 40 bytes",
                "the input ending inside a frame")
    bridge.finish(close=False)


def debug_sections(path):
    """The names of the PE file's sections that hold debug information."""
    with open(path, "rb") as f:
        image = f.read()
    header = struct.unpack_from("<I", image, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H12xH", image, header + 6)
    table = header + 24 + optional_size
    symbols, symbol_count = struct.unpack_from("<II", image, header + 12)
    strings = symbols + 18 * symbol_count
    names = []
    for i in range(count):
        name = image[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode("ascii")
        # A long name is "/N": at offset N of the string table after the symbols.
        if name.startswith("/") and symbols:
            start = strings + int(name[1:])
            name = image[start:image.index(b"\0", start)].decode("ascii")
        names.append(name)
    return [name for name in names if name.startswith(".debug")]


def shipped_layout(args, machine):
    """The host as the packages ship it, started without options as a browser starts it: it takes the control
    beside it, not the build's, and both are without debug information."""
    control = os.path.join(args.shipped, "zorActiveX.dll")
    host = os.path.join(args.shipped, "zorbridge.exe")
    for binary in (host, control):
        check_equal(debug_sections(binary), [], "the debug sections of " + binary)
    shipped = argparse.Namespace(**dict(vars(args), bridge=host))
    bridge = Bridge(shipped, env={"WINEDEBUG": "+loaddll"})
    bridge.open()
    check_equal(bridge.call(1, "getVersion"), "5.0.5", "getVersion")
    check_equal(bridge.call(2, "tavInit"), {"pluginRetCode": 0, "fnRetCode": 0}, "tavInit")
    bridge.finish()
    loaded = re.findall(r'Loaded L"([^"]*zorActiveX\.dll)"', bridge.errors())
    beside = "Z:" + control.replace("/", "\\")
    check_equal([path.replace("\\\\", "\\") for path in loaded], [beside], "the controls the host loaded")


CASES = [refused_pages, calls_before_open, calls, non_finite_numbers, framing, error_codes, answer_over_limit,
         errors_within_output_limit, agent_events, display_events, display_window, display_closed_by_user,
         nested_message_loop, end_of_input, shipped_layout]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--bridge", required=True)
    parser.add_argument("--devices", required=True, help="folder holding the simulated tav.dll and zorMek.dll")
    parser.add_argument("--window-probe", required=True, help="window_probe.exe")
    parser.add_argument("--shipped", required=True, help="the folder of zorbridge.exe and zorActiveX.dll as shipped")
    parser.add_argument("--prefix", default=os.environ.get("WINEPREFIX"))
    args = parser.parse_args()
    check(args.prefix, "WINEPREFIX is not set")
    failed = []
    for case in CASES:
        print("-- " + case.__name__, flush=True)
        try:
            with Machine(args) as machine:
                case(args, machine)
        except Failure as failure:
            print("FAILED: %s" % failure, flush=True)
            failed.append(case.__name__)
    if failed:
        print("failed: " + ", ".join(failed))
        return 1
    print("bridge host ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
