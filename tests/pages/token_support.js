// Shared by the token pages: the base folder of this profile, files placed
// below it for one page (a file that was there is saved and put back), and a
// reading of a result's token file names.

var TokenPage = (function () {
    var appData = host.env("AppData");
    check(appData !== null && appData.length > 0, "AppData is set");
    var root = appData.replace(/\\Roaming$/, "");
    var base = root + "\\LocalLow\\Orvex\\webapi";
    var madeFolders = [];
    var placed = [];

    function makeFolders(path) {
        var parts = path.split("\\");
        var folder = parts[0];
        for (var i = 1; i < parts.length; ++i) {
            folder += "\\" + parts[i];
            if (host.makeDirectory(folder)) madeFolders.push(folder);
        }
    }

    return {
        base: base,
        // Writes text to the file at `relative` below the base folder.
        place: function (relative, text) {
            var path = base + "\\" + relative;
            makeFolders(path.substring(0, path.lastIndexOf("\\")));
            placed.push({ path: path, saved: host.readFile(path) });
            host.writeFile(path, text);
        },
        read: function (relative) { return host.readFile(base + "\\" + relative); },
        restore: function () {
            while (placed.length > 0) {
                var file = placed.pop();
                if (file.saved !== null) host.writeFile(file.path, file.saved); else host.removeFile(file.path);
            }
            while (madeFolders.length > 0) host.removeDirectory(madeFolders.pop());
        },
        run: function (body) {
            try {
                body();
            } finally {
                this.restore();
            }
        }
    };
})();

// The result's codes, then its token file names sorted, e.g. "0 0 [a,b]".
function describeTokens(result) {
    check(result !== null && typeof result == "object", "a result object");
    var text = result.pluginRetCode + " " + result.fnRetCode;
    var list = result.tokenFileNames;
    if (list === undefined) return text;
    var names = [];
    for (var i = 0; i < list.length; ++i) {
        checkEqual(typeof list[i], "string", "token file name " + i);
        names.push(list[i]);
    }
    return text + " [" + names.sort().join(",") + "]";
}
