"""A headless Firefox with the extension installed in a profile of its own and a native host registered for a
HOME of its own (the user's own ~/.mozilla is never read nor written), pages served on two loopback origins
as for Chromium. No WebDriver drives it: each visit is a fresh Firefox process on one address of the test's
pages, which do their checks and post the outcome to the test's server; the visit ends with the browser's
session, which takes its hosts along. The one thing a page cannot do itself, the user's click a
display session needs, goes through the browser's own remote protocol (Marionette), on a port of its
choosing on 127.0.0.1."""

import ctypes
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
import urllib.parse

import browser_session as bs

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import packaging  # noqa: E402

FIREFOX = "/usr/bin/firefox-esr"
PR_SET_PDEATHSIG = 1

# An unsigned extension in the profile, loaded and enabled without asking; no first-run pages, updates or
# reports; the name that is no loopback address resolved to the server.
PREFERENCES = {
    "xpinstall.signatures.required": False,
    "extensions.autoDisableScopes": 0,
    "extensions.enabledScopes": 15,
    "network.dns.localDomains": bs.INSECURE_NAME,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "extensions.update.enabled": False,
    "marionette.port": 0,
}


def host_manifest():
    with open(os.path.join(bs.EXTENSION, "host-manifest-firefox.json.in"), encoding="utf-8") as f:
        return json.load(f)


class Firefox:
    """The browser of one test: `visit(url)` shows one page in a fresh Firefox process of the test's profile."""

    def __init__(self, work, host_program, host_env=None):
        # Firefox takes a relative profile for one of its own folder.
        work = os.path.abspath(work)
        self.work = work
        self.profile = os.path.join(work, "profile")
        self.home = os.path.join(work, "home")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(os.path.join(self.profile, "extensions"))
        os.makedirs(self.home)
        packaging.write(os.path.join(self.profile, "extensions", packaging.gecko_id() + ".xpi"))
        with open(os.path.join(self.profile, "user.js"), "w", encoding="utf-8") as f:
            for name, value in sorted(PREFERENCES.items()):
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        self.server = bs.PageServer()
        self.host = bs.NativeHost(os.path.join(self.home, ".mozilla", "native-messaging-hosts"), host_manifest(),
                                  work, host_program, host_env or {})
        self.remote_port = os.path.join(self.profile, "MarionetteActivePort")
        self.process = None
        self.log = open(os.path.join(work, "firefox.log"), "ab")

    def visit(self, url):
        """Ends the page shown, with its browser, and shows `url` in a fresh one."""
        self.end_visit()
        # A browser ended by a signal may leave the port of its remote protocol named.
        if os.path.exists(self.remote_port):
            os.remove(self.remote_port)
        env = dict(os.environ, HOME=self.home, MOZ_CRASHREPORTER_DISABLE="1")
        start = self.server.url("localhost", "start.html?to=" + urllib.parse.quote(url, safe=""))
        command = [FIREFOX, "--headless", "--no-remote", "--marionette", "--profile", self.profile, start]
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                        start_new_session=True, preexec_fn=end_with_parent)

    def activate(self):
        """A click on the page shown, as a user's: the page has had the user's activation since."""
        with Marionette(self.remote_port) as remote:
            remote.command("WebDriver:NewSession", {"capabilities": {}})
            element = remote.command("WebDriver:FindElement", {"using": "css selector", "value": "html"})["value"]
            remote.command("WebDriver:ElementClick", {"id": next(iter(element.values()))})
            remote.command("WebDriver:DeleteSession", {})

    def end_visit(self):
        """Quits the browser as a user does, so that it keeps what it granted the extension at install (its
        pages, stored as it quits); then ends whatever of its session is left, hosts among them."""
        if self.process is None:
            return
        process, self.process = self.process, None
        try:
            with Marionette(self.remote_port, timeout=10) as remote:
                remote.command("WebDriver:NewSession", {"capabilities": {}})
                remote.command("Marionette:Quit", {"flags": ["eForceQuit"]})
            process.wait(timeout=20)
        except (bs.Failure, OSError, subprocess.TimeoutExpired) as error:
            print("firefox: no quit (%s): ending it" % error, file=sys.stderr, flush=True)
        for sig in (signal.SIGTERM, signal.SIGKILL):
            left = session_members(process.pid)
            if not left:
                break
            for pid in left:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + 10
            while session_members(process.pid) and time.monotonic() < deadline:
                process.poll()
                time.sleep(0.05)
        process.wait()
        for pid in self.host.running():
            os.kill(pid, signal.SIGKILL)
            self.host.wait_gone(pid)

    def close(self):
        try:
            self.end_visit()
        finally:
            self.server.close()
            self.log.close()


def end_with_parent():
    """In the browser's process before it runs: a test that dies takes the browser along (whose own
    processes end with it)."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def session_members(sid):
    """The processes of the session the browser leads (zombies aside): its own, its helpers', which may take
    process groups of their own, and the hosts'."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError):
            continue
        if fields[0] != "Z" and int(fields[3]) == sid:
            members.append(int(entry))
    return members


class Marionette:
    """Commands of Firefox's remote protocol: frames "LENGTH:JSON", a command [0, id, name, parameters], its
    answer [1, id, error, result]."""

    def __init__(self, port_file, timeout=30):
        deadline = time.monotonic() + timeout
        while not os.path.exists(port_file):
            bs.check(time.monotonic() < deadline, "Firefox's remote port within %d s" % timeout)
            time.sleep(0.05)
        with open(port_file) as f:
            port = int(f.read())
        self.connection = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.reader = self.connection.makefile("rb")
        self.last_id = 0
        self.read()

    def read(self):
        length = b""
        while not length.endswith(b":"):
            byte = self.reader.read(1)
            bs.check(byte != b"", "Firefox's remote protocol ended")
            length += byte
        return json.loads(self.reader.read(int(length[:-1])))

    def command(self, name, parameters):
        self.last_id += 1
        data = json.dumps([0, self.last_id, name, parameters]).encode()
        self.connection.sendall(b"%d:%s" % (len(data), data))
        _, _, error, result = self.read()
        bs.check(error is None, "%s: %r" % (name, error))
        return result

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.reader.close()
        self.connection.close()
