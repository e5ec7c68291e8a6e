// host.clock(): milliseconds from the platform's high-resolution counter,
// finer than Date's whole milliseconds, keeping pace with the message loop.
// The finest of several steps, so that the page losing the processor
// between two readings does not count.
function step() {
    var start = host.clock(), next;
    do {
        next = host.clock();
    } while (next === start);
    return next - start;
}

checkEqual(typeof host.clock(), "number", "host.clock() answers a number");
var finest = step();
for (var i = 0; i < 20; ++i) finest = Math.min(finest, step());
check(finest > 0 && finest < 0.5, "the clock moves in steps below half a millisecond, not " + finest);
var before = host.clock();
host.pump(30);
var waited = host.clock() - before;
check(waited >= 25 && waited < 5000, "30 ms of pumping take about 30 ms on the clock, not " + waited);
host.log("clock ok");
