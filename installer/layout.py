"""Where the packages install, below the 32-bit program files folder."""

import json
import os

_EXTENSION = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "extension")
HOST_MANIFEST_TEMPLATE = os.path.join(_EXTENSION, "host-manifest.json.in")
HOST_MANIFEST_FIREFOX_TEMPLATE = os.path.join(_EXTENSION, "host-manifest-firefox.json.in")

# The control, with its registration.
CONTROL_FOLDER = ("Orvex", "Web API")
CONTROL_FILE = "zorActiveX.dll"
# The browsers' native host beside the control: the program, its manifest
# (from extension/host-manifest.json.in) and where each browser finds it.
BRIDGE_FILE = "zorbridge.exe"
with open(HOST_MANIFEST_TEMPLATE, encoding="utf-8") as _template:
    HOST_NAME = json.load(_template)["name"]
HOST_MANIFEST_FILE = HOST_NAME + ".json"
HOST_MANIFEST_FIREFOX_FILE = HOST_NAME + ".firefox.json"
# Each browser's key and the manifest (template, file) it names.
NATIVE_HOST_KEYS = {
    "Software\\Google\\Chrome\\NativeMessagingHosts\\" + HOST_NAME: (HOST_MANIFEST_TEMPLATE, HOST_MANIFEST_FILE),
    "Software\\Microsoft\\Edge\\NativeMessagingHosts\\" + HOST_NAME: (HOST_MANIFEST_TEMPLATE, HOST_MANIFEST_FILE),
    "Software\\Mozilla\\NativeMessagingHosts\\" + HOST_NAME: (HOST_MANIFEST_FIREFOX_TEMPLATE, HOST_MANIFEST_FIREFOX_FILE),
}
HOST_MANIFESTS = sorted(set(NATIVE_HOST_KEYS.values()))
# The device maker's folder: the agent and display libraries and the applet
# package, found by the control through "FILELOCALE".
DEVICES_FOLDER = ("Orvex", "Services", "ZOR")
# With the simulated devices: the updater's stand-in, which records a run for the current user.
UPDATER_FILE = "zorsim-updater.exe"
SETTINGS_KEY = "Software\\Orvex\\Services\\ZOR"
# The packages' install actions on that setting, carried in both, never installed; and the keys in which they record
# what each package wrote (setting-owners/SettingOwners.h).
SETTING_OWNERS_FILE = "zorSettingOwners.dll"
SETTING_RECORD_KEYS = ("Software\\Orvex\\Web API\\Setting defaults", "Software\\Orvex\\Web API\\Simulated devices")
