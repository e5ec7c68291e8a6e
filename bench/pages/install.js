// An applet package handed to the agent, against decoding the same base64
// text, writing a file in the same folder, handing it to the same agent and
// removing it.
var floor = Bench.floor();
var packageText = Bench.repeated("QUJD", Bench.size("PACKAGE") / 4);
var floorFile = Bench.webapiFolder() + "\\ZOR_applets\\bench-floor.vlet";
// The floor writes only a file that is not there: one a stopped run left goes first.
host.removeFile(floorFile);
Bench.withAgent(function () {
    Bench.expect(plugin.tavInit(), "tavInit");
    var control = function () { Bench.expect(plugin.tavInstall("F0BE7C4000000001", packageText), "tavInstall"); };
    var least = function () {
        if (floor.installPackage(packageText, floorFile) !== 0) throw new Error("the floor's install failed");
    };
    try {
        Bench.round("tavInstall", Bench.size("INSTALLS"), control, least);
        Bench.peakRise(floor, "tavInstall", Bench.size("PEAKS"), control, least);
    } finally {
        plugin.tavDeInit();
    }
});
host.releaseControl(floor);
