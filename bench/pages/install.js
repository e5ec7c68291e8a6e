// An applet package handed to the agent, against decoding the same base64
// text and writing (and removing) a file in the same folder.
var floor = Bench.floor();
var packageText = Bench.repeated("QUJD", Bench.size("PACKAGE") / 4);
var floorFile = Bench.webapiFolder() + "\\ZOR_applets\\bench-floor.vlet";
// The floor writes only a file that is not there: one a stopped run left goes first.
host.removeFile(floorFile);
Bench.withAgent(function () {
    Bench.expect(plugin.tavInit(), "tavInit");
    var control = function () { Bench.expect(plugin.tavInstall("F0BE7C4000000001", packageText), "tavInstall"); };
    var least = function () { floor.decodeToFile(packageText, floorFile); };
    try {
        Bench.round("tavInstall", Bench.size("INSTALLS"), control, least);
        Bench.peakRise(floor, "tavInstall", Bench.size("PEAKS"), control, least);
    } finally {
        plugin.tavDeInit();
    }
});
host.releaseControl(floor);
