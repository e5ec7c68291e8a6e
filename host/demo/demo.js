// The example page: what a web page does with the control, run against the
// simulated agent. Every answer is a result object read property by property.

function show(label, result, keys) {
    if (result === null || typeof result != "object") {
        host.log(label + ":", result);
        return;
    }
    var parts = [label + ":"];
    for (var i = 0; i < keys.length; ++i) {
        var value = result[keys[i]];
        if (value !== undefined) parts.push(keys[i] + "=" + String(value).replace(/\n/g, "\\n"));
    }
    host.log(parts.join(" "));
}

var codes = ["pluginRetCode", "fnRetCode"];

host.log("control version", plugin.getVersion());

// Under Wine the machine has no serial number, so getPlatformInfo answers
// pluginRetCode 13; promptRequired stays true until the updater has recorded
// the user's opt-in.
show("getPlatformInfo", plugin.getPlatformInfo(), codes.concat(["manufacturer", "model", "serialNumber"]));
show("isUpdaterPromptRequired", plugin.isUpdaterPromptRequired(), codes.concat(["promptRequired"]));

// The agent refuses work while the updater's last run is more than two days
// old; the demo stands in for the updater and records a run just now.
var base = host.env("AppData").replace(/\\Roaming$/, "") + "\\LocalLow\\Orvex\\webapi";
host.makeDirectory(base);
host.writeFile(base + "\\lastUpdatewin32-ie", String(Math.floor(new Date().getTime() / 1000)) + "\n");

show("tavInit", plugin.tavInit(), codes);
var version = plugin.tavGetVersion();
show("tavGetVersion", version, codes.concat(["version"]));
if (version.pluginRetCode == 0 && version.fnRetCode == 0)
    host.log("agent generation", version.version & 0xff);

// Capabilities: ask with no room, then with the length the agent asked for.
var caps = plugin.tavGetCapabilities("demo-app", 0, 0);
show("tavGetCapabilities(0)", caps, codes.concat(["requiredDataLen"]));
if (caps.fnRetCode == 11) {
    var needed = caps.requiredDataLen;
    show("tavGetCapabilities(" + needed + ")", plugin.tavGetCapabilities("demo-app", 0, needed),
         codes.concat(["b64Data"]));
}

// A third-generation agent works per application instance, started by the
// first provisioning or OTP call for the name; none ran here, so it is 0.
show("getInstanceID", plugin.getInstanceID("demo-app"), codes.concat(["instanceID"]));
show("tavDeInit", plugin.tavDeInit(), codes);
