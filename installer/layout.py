"""Where the packages install, below the 32-bit program files folder."""

# The control, with its registration.
CONTROL_FOLDER = ("Orvex", "Web API")
CONTROL_FILE = "zorActiveX.dll"
# The device maker's folder: the agent and display libraries and the applet
# package, found by the control through "FILELOCALE".
DEVICES_FOLDER = ("Orvex", "Services", "ZOR")
SETTINGS_KEY = "Software\\Orvex\\Services\\ZOR"
