// What the sample's HTML gives its script, for the page host: the output
// function, and the updater's record of a run just now (the agent refuses
// work while the last one is more than two days old).
function zorSampleWrite(line) {
    host.log(line);
}

(function () {
    var base = host.env("AppData").replace(/\\Roaming$/, "") + "\\LocalLow\\Orvex\\webapi";
    host.makeDirectory(base);
    host.writeFile(base + "\\lastUpdatewin32-ie", String(Math.floor(new Date().getTime() / 1000)) + "\n");
})();
