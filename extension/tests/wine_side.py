"""What the control finds on the Wine side of a test: the user's base folder
(token files, the updater's last-update record) and a simulator profile in
the registry, each put back as it was when the test ends."""

import glob
import os
import subprocess
import time


def wine_reg(*args):
    subprocess.run(["wine", "reg"] + list(args), check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


class BaseFolder:
    """LocalLow\\Orvex\\webapi of the prefix's one user, as a Unix path."""

    def __init__(self):
        prefix = os.path.abspath(os.environ["WINEPREFIX"])
        users = [d for d in glob.glob(os.path.join(prefix, "drive_c", "users", "*"))
                 if os.path.basename(d) != "Public" and os.path.isdir(os.path.join(d, "AppData"))]
        if len(users) != 1:
            raise RuntimeError("one user folder in %s: %s" % (prefix, users))
        self.path = os.path.join(users[0], "AppData", "LocalLow", "Orvex", "webapi")
        self.last_update = os.path.join(self.path, "lastUpdatewin32-ie")
        self.made = []
        self.saved = None

    def __enter__(self):
        folder = self.path
        while not os.path.isdir(folder):
            self.made.insert(0, folder)
            folder = os.path.dirname(folder)
        for folder in self.made:
            os.mkdir(folder)
        if os.path.exists(self.last_update):
            with open(self.last_update, "rb") as f:
                self.saved = f.read()
        # The agent is called only while the updater's last run is recent.
        with open(self.last_update, "w") as f:
            f.write("%d\n" % (int(time.time()) - 60))
        return self

    def __exit__(self, *exc):
        if self.saved is None:
            os.remove(self.last_update)
        else:
            with open(self.last_update, "wb") as f:
                f.write(self.saved)
        for folder in reversed(self.made):
            if not os.listdir(folder):
                os.rmdir(folder)

    def token_folder(self, origin_name):
        return os.path.join(self.path, "ZOR_tokens", origin_name)


class AgentProfile:
    """The simulated agent's settings under a profile (ZORSIM_AGENT_PROFILE names it)."""

    def __init__(self, name, settings):
        self.name = name
        self.key = "HKCU\\Software\\ZorSimulators\\Agent\\" + name
        self.settings = settings

    def __enter__(self):
        for name, (kind, value) in self.settings.items():
            wine_reg("add", self.key, "/v", name, "/t", kind, "/d", value, "/f")
        return self

    def __exit__(self, *exc):
        wine_reg("delete", self.key, "/f")
