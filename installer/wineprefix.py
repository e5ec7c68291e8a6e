"""A Wine prefix of one's own, made fresh, for installing and registering into.

Its server is not kept running: the registry reaches the prefix's files only
when the server ends, so every snapshot waits for that, and nothing of the
prefix outlives the caller (close()).
"""

import os
import shutil
import subprocess
import tempfile

import winereg

PROGRAM_FILES_X86 = "C:\\Program Files (x86)\\"


def read_text(f):
    f.seek(0)
    return f.read().decode("utf-8", "replace").replace("\r", "")


class WinePrefix:
    def __init__(self, path, display=None):
        self.path = os.path.abspath(path)
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": self.path,
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            # No Mono or Gecko installer, and no debugger that would hang on a crash.
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winedbg.exe=d",
        })
        if display:
            self.env["DISPLAY"] = display
        else:
            self.env.pop("DISPLAY", None)

    def create(self):
        if os.path.exists(self.path):
            shutil.rmtree(self.path)
        os.makedirs(self.path)
        self.run(["wineboot", "-i"], check=True)
        self.wait()

    def run(self, args, check=False, timeout=120):
        """Runs a Wine program (or Wine's own tool) in the prefix; its status, its output and errors."""
        command = args if args[0] in ("wineboot", "wineserver") else ["wine"] + args
        # Into files, not pipes: Wine's helper processes hold on to a pipe for seconds after the program ends.
        with tempfile.TemporaryFile() as stdout, tempfile.TemporaryFile() as stderr:
            done = subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                                  timeout=timeout)
            out, err = (read_text(f) for f in (stdout, stderr))
        if check and done.returncode != 0:
            raise RuntimeError("%s failed with %d:\n%s%s" % (" ".join(args), done.returncode, out, err))
        return done.returncode, out, err

    def wait(self):
        """Waits until the prefix's server has ended, which writes the registry to its files."""
        subprocess.run(["wineserver", "-w"], env=self.env, stdin=subprocess.DEVNULL, timeout=120, check=False)

    def machine(self):
        """The machine hive as a 32-bit program sees it."""
        self.wait()
        return winereg.view32(winereg.read(os.path.join(self.path, "system.reg")))

    def user(self):
        self.wait()
        return winereg.read(os.path.join(self.path, "user.reg"))

    def unix_path(self, windows_path):
        """The Unix path of a path on drive C."""
        if not windows_path[:3].upper() == "C:\\":
            raise ValueError("not on drive C: " + windows_path)
        return os.path.join(self.path, "drive_c", *windows_path[3:].split("\\"))

    def server_running(self):
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    program = os.path.basename(f.read().split(b"\0")[0])
                if not program.startswith(b"wineserver"):
                    continue
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if ("WINEPREFIX=" + self.path).encode() in f.read().split(b"\0"):
                        return True
            except OSError:
                continue
        return False

    def close(self, keep=False):
        """Ends the prefix's server and every program in it; removes the prefix unless asked to keep it."""
        subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL, timeout=60, check=False,
                       capture_output=True)
        self.wait()
        if not keep and os.path.exists(self.path):
            shutil.rmtree(self.path)
