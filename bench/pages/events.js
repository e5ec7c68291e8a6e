// Agent events: the simulated agent fires ZOR_BENCH_EVENTS of them after a
// registration, as fast as its thread goes (the driver's simulator profile);
// the floor posts as many messages to its own window from a thread, writing
// the debug lines each event is due as the control does. Each
// side counts what its function got: time per event, and none lost.
var floor = Bench.floor();
var count = Bench.size("EVENTS");
var delivered = 0;
var lastAt = null;

function onEvent() {
    if (++delivered === count) lastAt = host.clock();
}

// Milliseconds per event from the start until the last one came in; what
// has not come within the time allowed is lost.
function deliver(side, start, stop) {
    delivered = 0;
    lastAt = null;
    var begin = host.clock();
    start();
    var deadline = begin + 10000 + count;
    while (delivered < count && host.clock() < deadline) host.pump(10);
    var end = lastAt !== null ? lastAt : host.clock();
    host.pump(50);
    stop();
    if (delivered > count) throw new Error(side + ": " + (delivered - count) + " events more than fired");
    Bench.lost("agentEvents", side, count - delivered);
    return (end - begin) / count;
}

Bench.withAgent(function () {
    Bench.expect(plugin.tavInit(), "tavInit");
    try {
        Bench.sides("agentEvents", function () {
            return deliver("control", function () {
                Bench.expect(plugin.tavRegisterEventCallback("bench", onEvent), "tavRegisterEventCallback");
            }, function () { Bench.expect(plugin.tavUnRegisterEventCallback("bench"), "tavUnRegisterEventCallback"); });
        }, function () {
            return deliver("floor", function () { floor.fireEvents(count, onEvent); }, function () {});
        });
    } finally {
        plugin.tavDeInit();
    }
});
host.releaseControl(floor);
