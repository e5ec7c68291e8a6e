// A method call from script, and one that answers a result object whose
// property is read, against the floor's two methods.
var floor = Bench.floor();
var calls = Bench.size("CALLS");
var version;
Bench.round("getVersion", calls, function () { version = plugin.getVersion(); },
            function () { version = floor.getVersion(); });
Bench.withAgent(function () {
    Bench.expect(plugin.tavGetVersion(), "tavGetVersion");
    var code;
    Bench.round("tavGetVersion", calls, function () { code = plugin.tavGetVersion().pluginRetCode; },
                function () { code = floor.getResult().pluginRetCode; });
});
host.releaseControl(floor);
