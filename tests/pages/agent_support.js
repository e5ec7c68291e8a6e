// Shared by the agent pages: the updater's last-update file of "win32-ie",
// which must be fresh for the agent to be called, and result checks. The
// install folder is prepared before the host starts (agent_pages_setup).

var AgentPage = (function () {
    function baseFolderParts() {
        var appData = host.env("AppData");
        check(appData !== null && appData.length > 0, "AppData is set");
        var root = appData.replace(/\\Roaming$/, "");
        return [root + "\\LocalLow", root + "\\LocalLow\\Orvex", root + "\\LocalLow\\Orvex\\webapi"];
    }

    var folders = baseFolderParts();
    var file = folders[folders.length - 1] + "\\lastUpdatewin32-ie";
    var created = [];
    var saved = null;
    var prepared = false;

    function nowSeconds() { return Math.floor(new Date().getTime() / 1000); }

    return {
        // Writes the last update as `secondsAgo` old, keeping what was there for restore().
        setLastUpdate: function (secondsAgo) {
            if (!prepared) {
                for (var i = 0; i < folders.length; ++i) {
                    if (host.makeDirectory(folders[i])) created.push(folders[i]);
                }
                saved = host.readFile(file);
                prepared = true;
            }
            host.writeFile(file, String(nowSeconds() - secondsAgo) + "\n");
        },
        restore: function () {
            if (saved !== null) host.writeFile(file, saved); else host.removeFile(file);
            while (created.length > 0) host.removeDirectory(created.pop());
            saved = null;
            prepared = false;
        },
        // Runs body with a fresh last update and puts everything back afterwards.
        run: function (body) {
            try {
                this.setLastUpdate(60);
                body();
            } finally {
                this.restore();
            }
        }
    };
})();

function checkCodes(result, pluginRetCode, fnRetCode, what) {
    check(result !== null && typeof result == "object", what + ": a result object");
    checkEqual(result.pluginRetCode, pluginRetCode, what + ": pluginRetCode");
    checkEqual(result.fnRetCode, fnRetCode, what + ": fnRetCode");
}
