"""A headless Chromium with the extension loaded and a native host registered
in its profile, pages served on two loopback origins, and the host processes
the browser started.

The host is registered in the profile's NativeMessagingHosts folder (with a
user data folder, the browser reads no other per-user place); its "path" is
a shell script that starts the Windows program under Wine with the build's
prefix and display and notes each process's id, so that a test can find the
host of a page.
"""

import argparse
import base64
import functools
import hashlib
import http.server
import json
import os
import shlex
import shutil
import socketserver
import sys
import threading
import time
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
EXTENSION = os.path.dirname(HERE)
ROOT = os.path.dirname(EXTENSION)
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from checks import Failure, check, check_equal  # noqa: E402,F401
# A name that is no loopback address, mapped to the server: a page that is no secure context.
INSECURE_NAME = "zor.test"
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


def extension_id():
    """The id the browser gives the extension: from the public key in its manifest."""
    with open(os.path.join(EXTENSION, "manifest.json"), encoding="utf-8") as f:
        key = base64.b64decode(json.load(f)["key"])
    return "".join(chr(ord("a") + int(c, 16)) for c in hashlib.sha256(key).hexdigest()[:32])


def base64_bytes(text):
    """The bytes of the control's base64 text (which may end its lines)."""
    return base64.b64decode("".join(text.split()))


def host_manifest():
    with open(os.path.join(EXTENSION, "host-manifest.json.in"), encoding="utf-8") as f:
        return json.load(f)


def run_cases(cases):
    """Runs each (name, function) in order; answers the exit status."""
    failed = []
    for name, case in cases:
        print("-- " + name, flush=True)
        try:
            case()
        except Failure as failure:
            print("FAILED: %s: %s" % (name, failure), file=sys.stderr, flush=True)
            failed.append(name)
    if failed:
        print("failed: " + ", ".join(failed), file=sys.stderr)
        return 1
    return 0


def run_against_echo_host(description, name, make_cases):
    """The main of a test against the echo host: its cases (`make_cases(browser)`) in one browser; answers the
    exit status."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--host", required=True, help="echo_host.exe")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    browser = Browser(args.work, args.host)
    try:
        status = run_cases(make_cases(browser))
    finally:
        browser.close()
    if status == 0:
        print(name + " ok")
    return status


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Files of the test pages (/), the shared page scripts (/lib/) and the extension's own (/extension/); a
    page asked for with "sandboxed" in its query comes with the header that sandboxes it, one asked for with
    "cacheable" may be kept in the back/forward cache. A POST to /report/NAME keeps its body as the latest
    report of NAME (pages send them as they are hidden)."""

    ROUTES = {"/lib/": os.path.join(ROOT, "docs", "sample"), "/extension/": EXTENSION}

    def translate_path(self, path):
        for prefix, folder in self.ROUTES.items():
            if path.startswith(prefix):
                pages, self.directory = self.directory, folder
                try:
                    return super().translate_path(path[len(prefix) - 1:])
                finally:
                    self.directory = pages
        return super().translate_path(path)

    def end_headers(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query, keep_blank_values=True)
        # A page served with "no-store" never enters the back/forward cache.
        if "cacheable" not in query:
            self.send_header("Cache-Control", "no-store")
        # A page served as sites serve what their users uploaded: in an opaque origin of its own.
        if "sandboxed" in query:
            self.send_header("Content-Security-Policy", "sandbox allow-scripts")
        http.server.SimpleHTTPRequestHandler.end_headers(self)

    def do_GET(self):
        """GET /report/NAME answers the report of NAME, or 404 while there is none: a page waits so for the
        test's steps."""
        path = urllib.parse.urlsplit(self.path).path
        if not path.startswith("/report/"):
            super().do_GET()
            return
        with self.server.reports_lock:
            report = self.server.reports.get(urllib.parse.unquote(path[len("/report/"):]))
        if report is None:
            self.send_error(404)
            return
        body = json.dumps(report).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        path = urllib.parse.urlsplit(self.path).path
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if not path.startswith("/report/"):
            self.send_error(404)
            return
        with self.server.reports_lock:
            self.server.reports[urllib.parse.unquote(path[len("/report/"):])] = json.loads(body)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


class PageServer:
    def __init__(self):
        handler = functools.partial(QuietHandler, directory=os.path.join(HERE, "pages"))
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.server.reports = {}
        self.server.reports_lock = threading.Lock()
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, origin, path):
        """`origin` is "localhost", "127.0.0.1" or INSECURE_NAME."""
        return "http://%s:%d/%s" % (origin, self.port, path.lstrip("/"))

    def reports(self):
        """The latest report of each name."""
        with self.server.reports_lock:
            return dict(self.server.reports)

    def put_report(self, name, value):
        with self.server.reports_lock:
            self.server.reports[name] = value

    def wait_report(self, name, timeout):
        """The report of `name`, once a page posted it (taken, so that a later visit posts it anew)."""
        deadline = time.monotonic() + timeout
        while True:
            with self.server.reports_lock:
                if name in self.server.reports:
                    return self.server.reports.pop(name)
            check(time.monotonic() < deadline, "the page's report %r within %d s" % (name, timeout))
            time.sleep(0.05)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class NativeHost:
    """The host's manifest (`manifest`, without its path) in `folder`, where the browser looks for it, and the
    script it names."""

    def __init__(self, folder, manifest, work, program, env):
        self.work = work
        self.pids = os.path.join(work, "host.pids")
        self.stderr = os.path.join(work, "host.stderr")
        os.makedirs(folder, exist_ok=True)
        script = os.path.join(work, "host.sh")
        wine_env = {
            "WINEPREFIX": os.path.abspath(os.environ["WINEPREFIX"]),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": os.environ.get("WINEDLLOVERRIDES", "mscoree,mshtml=;winedbg.exe=d"),
            "DISPLAY": os.environ["DISPLAY"],
        }
        wine_env.update(env)
        lines = ["#!/bin/sh"] + ["export %s=%s" % (k, shlex.quote(v)) for k, v in sorted(wine_env.items())]
        lines += ["echo $$ >>%s" % shlex.quote(self.pids),
                  "exec %s %s \"$@\" 2>>%s" % (shlex.quote(shutil.which("wine")), shlex.quote(os.path.abspath(program)),
                                               shlex.quote(self.stderr))]
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.chmod(script, 0o755)
        manifest = dict(manifest, path=script)
        self.manifest = os.path.join(folder, manifest["name"] + ".json")
        with open(self.manifest, "w", encoding="utf-8") as f:
            json.dump(manifest, f, indent=2)

    def started(self):
        """The ids of the host processes started so far, in order."""
        if not os.path.exists(self.pids):
            return []
        with open(self.pids) as f:
            return [int(line) for line in f if line.strip()]

    def running(self):
        return [pid for pid in self.started() if alive(pid)]

    def wait_started(self, count, timeout=30):
        """The first `count` host processes, once that many were started."""
        deadline = time.monotonic() + timeout
        while len(self.started()) < count:
            check(time.monotonic() < deadline, "%d host processes started in %d s" % (count, timeout))
            time.sleep(0.05)
        return self.started()[:count]

    def wait_gone(self, pid, timeout=30):
        deadline = time.monotonic() + timeout
        while alive(pid):
            check(time.monotonic() < deadline, "host %d ended within %d s" % (pid, timeout))
            time.sleep(0.05)


def alive(pid):
    """Whether the process runs (a zombie whose parent has not reaped it has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        # Reaped between the open and the read: the read fails with ESRCH.
        return False


class Browser:
    def __init__(self, work, host_program, host_env=None):
        self.work = work
        self.profile = os.path.join(work, "profile")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(self.profile)
        self.server = PageServer()
        self.host = NativeHost(os.path.join(self.profile, "NativeMessagingHosts"), host_manifest(), work,
                               host_program, host_env or {})
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--no-sandbox", "--user-data-dir=" + self.profile,
                         "--load-extension=" + EXTENSION, "--disable-gpu",
                         "--host-resolver-rules=MAP %s 127.0.0.1" % INSECURE_NAME):
            options.add_argument(argument)
        service = Service(executable_path=CHROMEDRIVER, log_path=os.path.join(work, "chromedriver.log"))
        try:
            self.driver = webdriver.Chrome(service=service, options=options)
        except Exception:
            self.server.close()
            raise
        self.driver.set_script_timeout(60)

    def open(self, origin, path):
        self.driver.get(self.server.url(origin, path))

    def run(self, body, *args):
        """Runs `body` (an async function's text, given `args`) in the page and answers its value; a
        rejection comes back as {"rejected": message, "code": its code or None}."""
        script = ("const done = arguments[arguments.length - 1];"
                  "(%s)(...Array.from(arguments).slice(0, -1)).then(done,"
                  " (e) => done({rejected: String(e && e.message || e), code: (e && e.code) || null}));") % body
        return self.driver.execute_async_script(script, *args)

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.server.close()
        for pid in self.host.started():
            if alive(pid):
                self.host.wait_gone(pid)
