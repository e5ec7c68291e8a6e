// Platform questions through the control. What the machine answers is the
// platform's; the control maps it: with a serial number all three texts and
// pluginRetCode 0, without one none of them and 13. The updater prompt
// follows the opt-in marker in the base folder, which is put back as it was
// found.
var texts = ["manufacturer", "model", "serialNumber"];
var info = plugin.getPlatformInfo();
check(info !== null && typeof info == "object", "getPlatformInfo: a result object");
checkEqual(info.fnRetCode, 0, "getPlatformInfo: fnRetCode");
check(info.pluginRetCode === 0 || info.pluginRetCode === 13, "getPlatformInfo: pluginRetCode 0 or 13");
var again = plugin.getPlatformInfo();
checkEqual(again.pluginRetCode, info.pluginRetCode, "getPlatformInfo again: pluginRetCode");
for (var t = 0; t < texts.length; ++t) {
    var text = texts[t];
    checkEqual(typeof info[text], info.pluginRetCode === 0 ? "string" : "undefined",
               "getPlatformInfo with pluginRetCode " + info.pluginRetCode + ": " + text);
    checkEqual(again[text], info[text], "getPlatformInfo again: " + text);
}

var appData = host.env("AppData");
check(appData !== null && appData.length > 0, "AppData is set");
var root = appData.replace(/\\Roaming$/, "");
var folders = [root + "\\LocalLow", root + "\\LocalLow\\Orvex", root + "\\LocalLow\\Orvex\\webapi",
               root + "\\LocalLow\\Orvex\\webapi\\updater"];
var marker = folders[folders.length - 1] + "\\update_optin_time";
var saved = host.readFile(marker);
var created = [];

function checkPrompt(expected, what) {
    var prompt = plugin.isUpdaterPromptRequired();
    check(prompt !== null && typeof prompt == "object", what + ": a result object");
    checkEqual(prompt.pluginRetCode, 0, what + ": pluginRetCode");
    checkEqual(prompt.fnRetCode, 0, what + ": fnRetCode");
    checkEqual(prompt.promptRequired, expected, what + ": promptRequired");
}

try {
    if (saved !== null) host.removeFile(marker);
    checkPrompt(true, "isUpdaterPromptRequired without the opt-in marker");
    for (var i = 0; i < folders.length; ++i) {
        if (host.makeDirectory(folders[i])) created.push(folders[i]);
    }
    host.writeFile(marker, "");
    checkPrompt(false, "isUpdaterPromptRequired with an empty opt-in marker");
} finally {
    if (saved !== null) host.writeFile(marker, saved); else host.removeFile(marker);
    while (created.length > 0) host.removeDirectory(created.pop());
}
host.log("platform ok");
