#!/usr/bin/env python3
"""A page author's first run: on a machine where no updater ever ran, every agent call answers 17 and the
updater prompt is required; once zorsim-updater has recorded a run and the opt-in, as the guide says to do, the
agent answers and the prompt is not required. The user's own marker files are put back as they were."""

import argparse
import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from checks import Failure, check  # noqa: E402


def wine(*command):
    done = subprocess.run(["wine"] + list(command), stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=120)
    check(done.returncode == 0, "%s answered %d: %s" % (" ".join(command), done.returncode, done.stderr))
    return done.stdout


def base_folder():
    prefix = os.path.abspath(os.environ["WINEPREFIX"])
    users = [d for d in glob.glob(os.path.join(prefix, "drive_c", "users", "*"))
             if os.path.basename(d) != "Public" and os.path.isdir(os.path.join(d, "AppData"))]
    check(len(users) == 1, "one user folder in %s: %s" % (prefix, users))
    return os.path.join(users[0], "AppData", "LocalLow", "Orvex", "webapi")


class SavedFiles:
    """The marker files as they were, removed for the test and put back after it."""

    def __init__(self, paths):
        self.saved = {}
        for path in paths:
            if os.path.exists(path):
                with open(path, "rb") as f:
                    self.saved[path] = f.read()
                os.remove(path)
        self.paths = paths

    def restore(self):
        for path in self.paths:
            if path in self.saved:
                with open(path, "wb") as f:
                    f.write(self.saved[path])
            elif os.path.exists(path):
                os.remove(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--host", required=True, help="zorhost.exe")
    parser.add_argument("--updater", required=True, help="zorsim-updater.exe")
    parser.add_argument("--page", required=True)
    args = parser.parse_args()
    base = base_folder()
    files = SavedFiles([os.path.join(base, "lastUpdatewin32-ie"), os.path.join(base, "updater", "update_optin_time")])
    try:
        page = [args.host, "--no-window", args.page]
        check(wine(*page) == "tavInit 17 10; promptRequired true\n", "a fresh machine's page")
        wine(args.updater, "run")
        wine(args.updater, "optin")
        status = wine(args.updater, "status")
        check("opt-in: recorded" in status and "last run: none" not in status, "the stand-in's status: %r" % status)
        check(wine(*page) == "tavInit 0 0; promptRequired false\n", "the page after the recorded run")
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    finally:
        files.restore()
    print("first run ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
