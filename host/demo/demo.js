// The example page: what a web page does with the control, run against the
// simulated agent. Every answer is a result object read property by property.

// A list (such as "tokenFileNames") reads element by element, as [a,b].
function text(value) {
    if (value === null || typeof value != "object") return String(value);
    var items = [];
    for (var i = 0; i < value.length; ++i) items.push(String(value[i]));
    return "[" + items.join(",") + "]";
}

function show(label, result, keys) {
    if (result === null || typeof result != "object") {
        host.log(label + ":", result);
        return;
    }
    var parts = [label + ":"];
    for (var i = 0; i < keys.length; ++i) {
        var value = result[keys[i]];
        if (value !== undefined) parts.push(keys[i] + "=" + text(value).replace(/\n/g, "\\n"));
    }
    host.log(parts.join(" "));
}

function heading(title) {
    host.log("");
    host.log("== " + title);
}

var codes = ["pluginRetCode", "fnRetCode"];

heading("The control and the machine");
host.log("control version", plugin.getVersion());

// promptRequired stays true until the updater has recorded the user's opt-in.
var platform = plugin.getPlatformInfo();
show("getPlatformInfo", platform, codes.concat(["manufacturer", "model", "serialNumber"]));
if (platform.pluginRetCode == 13)
    host.log("  (13: Wine's WMI has no serial number for the machine's enclosure; Windows answers 0 with all three)");
show("isUpdaterPromptRequired", plugin.isUpdaterPromptRequired(), codes.concat(["promptRequired"]));

// The agent refuses work while the updater's last run is more than two days
// old; the demo stands in for the updater and records a run just now.
var base = host.env("AppData").replace(/\\Roaming$/, "") + "\\LocalLow\\Orvex\\webapi";
host.makeDirectory(base);
host.writeFile(base + "\\lastUpdatewin32-ie", String(Math.floor(new Date().getTime() / 1000)) + "\n");

heading("The agent: started, its version and capabilities");
show("tavInit", plugin.tavInit(), codes);
var version = plugin.tavGetVersion();
show("tavGetVersion", version, codes.concat(["version"]));
// Four bytes, the highest first: the firmware's three parts and the agent's generation.
if (version.pluginRetCode == 0 && version.fnRetCode == 0) {
    var v = version.version;
    host.log("agent version " + [(v >>> 24) & 0xff, (v >>> 16) & 0xff, (v >>> 8) & 0xff, v & 0xff].join(".") +
             " (firmware " + [(v >>> 24) & 0xff, (v >>> 16) & 0xff, (v >>> 8) & 0xff].join(".") +
             ", generation " + (v & 0xff) + ")");
}

// Capabilities: ask with no room, then with the length the agent asked for.
var caps = plugin.tavGetCapabilities("demo-app", 0, 0);
show("tavGetCapabilities(0)", caps, codes.concat(["requiredDataLen"]));
if (caps.fnRetCode == 11) {
    var needed = caps.requiredDataLen;
    show("tavGetCapabilities(" + needed + ")", plugin.tavGetCapabilities("demo-app", 0, needed),
         codes.concat(["b64Data"]));
}

// A third-generation agent works per application instance, started by the
// first provisioning or OTP call for the name; none ran yet, so it is 0.
show("getInstanceID", plugin.getInstanceID("demo-app"), codes.concat(["instanceID"]));

heading("Provisioning a token bound to this page's origin");
// Provisioning: the page relays messages between its server and the agent.
// The server's side is docs/sample/simulated_server.js; a real page posts the
// agent's messages to its server and hands the answers back. Every output is
// asked for with no room first, then with the length the agent names.
var app = "demo-app";
var tokenFile = "demoToken";
function negotiated(label, call, lengthKey, keys) {
    var asked = call(0);
    show(label + "(0)", asked, codes.concat([lengthKey]));
    if (asked.fnRetCode != 11) return asked;
    var answer = call(asked[lengthKey]);
    show(label + "(" + asked[lengthKey] + ")", answer, codes.concat(keys));
    return answer;
}

// A token file of that name from an earlier run would make the store answer 18.
var listed = plugin.tavEnumerateTokensDomainBinding();
for (var i = 0; listed.tokenFileNames && i < listed.tokenFileNames.length; ++i) {
    if (listed.tokenFileNames[i] == tokenFile)
        show("tavDeleteTokenDomainBinding (earlier run)", plugin.tavDeleteTokenDomainBinding(tokenFile), codes);
}

var started = plugin.tavStartProvisioning(app);
show("tavStartProvisioning", started, codes.concat(["sessionHandle"]));
var session = started.sessionHandle;
var hello = negotiated("tavReceiveData hello", function (length) {
    return plugin.tavReceiveData(app, session, 600, length);
}, "requiredDataLen", ["b64Data"]);
// The server answers the hello with the secret, 6 digits and counter 0 (the RFC 4226 test secret).
var provision = SimulatedServer.provision(hello.b64Data, "12345678901234567890", 6, 0);
show("tavSendData provision", plugin.tavSendData(app, session, 600, provision), codes);
var ack = negotiated("tavReceiveData acknowledge", function (length) {
    return plugin.tavReceiveData(app, session, 600, length);
}, "requiredDataLen", ["b64Data"]);
if (ack.fnRetCode == 0) {
    var taken = SimulatedServer.readAcknowledge(ack.b64Data);
    host.log("the agent took", taken.digits, "digits from counter", taken.counter + ", token of", taken.tokenSize,
             "bytes to come");
}
// -1 (true) binds the stored token to this page's origin; no second binding domain.
var end = negotiated("tavEndProvisioningDomainBinding", function (length) {
    return plugin.tavEndProvisioningDomainBinding(app, session, length, tokenFile, -1, "");
}, "requiredEncTokenLen", ["b64EncToken"]);

show("tavEnumerateTokensDomainBinding", plugin.tavEnumerateTokensDomainBinding(), codes.concat(["tokenFileNames"]));
show("getInstanceID", plugin.getInstanceID(app), codes.concat(["instanceID"]));

heading("One-time passwords from the token");
// Passwords: the first from the token file; the control does not write the
// advanced token back, so each next one comes from the token the last call
// answered, given as text.
var token = "";
for (var n = 1; n <= 3; ++n) {
    var file = token == "" ? tokenFile : "";
    var label = "tavGetOTP #" + n + (file != "" ? " from the file " + file : " from the last token");
    var asked = plugin.tavGetOTP(app, 0, token, "", 0, 0, file);
    show(label + " (0, 0)", asked, codes.concat(["requiredOTPDataLen", "requiredEncTokenDataLen"]));
    var otp = plugin.tavGetOTP(app, 0, token, "", asked.requiredOTPDataLen, asked.requiredEncTokenDataLen, file);
    show(label + " (" + asked.requiredOTPDataLen + ", " + asked.requiredEncTokenDataLen + ")", otp,
         codes.concat(["OTP", "b64OTP"]));
    token = otp.b64EncToken || "";
}

heading("The token removed, the agent given back");
show("tavDeleteTokenDomainBinding", plugin.tavDeleteTokenDomainBinding(tokenFile), codes);
show("tavEnumerateTokensDomainBinding", plugin.tavEnumerateTokensDomainBinding(), codes.concat(["tokenFileNames"]));
show("tavDeInit", plugin.tavDeInit(), codes);
