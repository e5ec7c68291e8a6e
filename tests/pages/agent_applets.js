// tavInstall and tavUninstall against the simulated agent, whose journal
// shows what it received: the package path, and the size and SHA-256 of the
// bytes it read from that file. The test entry names the journal
// (ZOR_APPLET_JOURNAL), the library in the install folder
// (ZOR_APPLET_LIBRARY: "primary" or "fallback") and the install folder
// (ZOR_APPLET_INSTALL; its setting holds it with a final backslash).
var kOathApplet = "F04F525645584F415448000000000001";
var kInvalidArgument = 33;  // the simulated agent's answer to a null identifier
var kUnknownApplet = 40;

var journal = host.env("ZOR_APPLET_JOURNAL");
var fallback = host.env("ZOR_APPLET_LIBRARY") == "fallback";
var installValue = host.env("ZOR_APPLET_INSTALL") + "\\";
var extension = fallback ? ".pack" : ".vlet";
var appletFolder = host.env("AppData").replace(/\\Roaming$/, "") + "\\LocalLow\\Orvex\\webapi\\ZOR_applets";
// The packages shipped in the simulator's install folders.
var shippedOath = fallback
    ? {bytes: "59", sha256: "9488701d2534eab1ea10f4f9c03091e2ee7a51a47dfed0593fc42343d7243eed"}
    : {bytes: "58", sha256: "b4a3cdf6882036740a6deaadaf34aec57c2b76e881fdd73eafd8dbc0108c0222"};

function repeated(text, count) {
    var out = "";
    for (; count > 0; count >>= 1, text += text) {
        if (count & 1) out += text;
    }
    return out;
}

function unquote(value) {
    if (value == "null") return null;
    return value.slice(1, -1).replace(/\\(x([0-9A-F]{2})|.)/g, function (all, escaped, hex) {
        return hex ? String.fromCharCode(parseInt(hex, 16)) : escaped;
    });
}

// The agent calls since the journal was emptied: {name, status, and each
// key=value of the line, texts unquoted}.
function journalCalls() {
    var text = host.readFile(journal);
    var calls = [];
    if (text === null) return calls;
    var lines = text.split("\n");
    for (var i = 0; i < lines.length; ++i) {
        if (lines[i] === "") continue;
        var call = {name: lines[i].split(" ")[0], status: Number(/ -> (-?\d+)/.exec(lines[i])[1])};
        var pair = /(\w+)=(null|"(?:[^"\\]|\\.)*"|[^ ]+)/g;
        for (var match; (match = pair.exec(lines[i])) !== null;) {
            call[match[1]] = match[2].charAt(0) == '"' || match[2] == "null" ? unquote(match[2]) : match[2];
        }
        calls.push(call);
    }
    return calls;
}

function emptyJournal() { host.writeFile(journal, ""); }

function onlyCall(what) {
    var calls = journalCalls();
    checkEqual(calls.length, 1, what + ": one agent call");
    return calls[0];
}

// Removing the folder works only while it is empty; the next install makes it again.
function checkAppletFolderEmpty(what) {
    checkEqual(host.removeDirectory(appletFolder), true, what + ": the applet folder is there and empty");
}

AgentPage.run(function () {
    try {
        checkCodes(plugin.tavInit(), 0, 0, "tavInit");
        var longest = repeated("QUJD", 250000);  // "ABC" 250,000 times
        checkEqual(longest.length, 1000000, "the longest package text");

        emptyJournal();
        checkCodes(plugin.tavInstall("applet-1", longest), 0, 0, "a package of 1,000,000 base64 bytes");
        var call = onlyCall("the longest package");
        checkEqual(call.name, "TAV_Install", "the primary install export");
        checkEqual(call.applet, "applet-1", "the identifier as given");
        checkEqual(call.status, 0, "the agent's answer");
        checkEqual(call.bytes, "750000", "the agent read the whole package");
        checkEqual(call.sha256, "f14e89907aa4903ccff88161a0773d314e98e49d46b5b62de8a500114efca327",
                   "the agent read the package's bytes");
        checkEqual(call.path.indexOf(appletFolder + "\\temp"), 0, "a temporary file of the applet folder: " + call.path);
        checkEqual(call.path.slice(-5), extension, "the library's package extension: " + call.path);
        checkEqual(host.readFile(call.path), null, "the temporary package is gone");
        checkAppletFolderEmpty("after the longest package");

        emptyJournal();
        checkCodes(plugin.tavInstall("applet-2", longest + "Q"), 12, 10, "a package of 1,000,001 base64 bytes");
        checkEqual(journalCalls().length, 0, "no agent call for a package too long");
        checkEqual(host.removeDirectory(appletFolder), false, "no applet folder for a package too long");

        emptyJournal();
        checkCodes(plugin.tavInstall(kOathApplet, ""), 0, 0, "the OATH applet without a package");
        call = onlyCall("the OATH applet");
        checkEqual(call.applet, kOathApplet, "the OATH identifier");
        checkEqual(call.path, installValue + "oath" + extension, "the shipped package of the install folder");
        checkEqual(call.bytes, shippedOath.bytes, "the agent read the shipped package");
        checkEqual(call.sha256, shippedOath.sha256, "the shipped package's bytes");

        emptyJournal();
        checkCodes(plugin.tavInstall("applet-3", ""), 12, 10, "another applet without a package");
        checkEqual(journalCalls().length, 0, "no agent call without a package");

        emptyJournal();
        checkCodes(plugin.tavUninstall(""), 0, kInvalidArgument, "tavUninstall with an empty appName");
        call = onlyCall("tavUninstall with an empty appName");
        checkEqual(call.name, "TAV_Uninstall", "the primary uninstall export");
        checkEqual(call.applet, null, "an empty appName reaches the agent as null");
        checkCodes(plugin.tavUninstall("applet-1"), 0, 0, "removing the installed applet");
        checkCodes(plugin.tavUninstall("applet-1"), 0, kUnknownApplet, "removing it again");
        checkCodes(plugin.tavUninstall(kOathApplet), 0, 0, "removing the OATH applet");
        checkCodes(plugin.tavDeInit(), 0, 0, "tavDeInit");
    } finally {
        host.removeDirectory(appletFolder);
    }
});
host.log("agent applets ok");
