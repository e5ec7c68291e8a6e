// A method call from script, and one that answers a result object whose
// property is read, against the floor's two methods; the agent call and the
// floor's both answer after the update gate has read the last-update file.
var floor = Bench.floor();
var calls = Bench.size("CALLS");
var version;
Bench.round("getVersion", calls, function () { version = plugin.getVersion(); },
            function () { version = floor.getVersion(); });
Bench.withAgent(function () {
    Bench.expect(plugin.tavGetVersion(), "tavGetVersion");
    var code;
    Bench.round("tavGetVersion", calls, function () { code = plugin.tavGetVersion().pluginRetCode; },
                function () { code = floor.getGatedResult().pluginRetCode; });
});
host.releaseControl(floor);
