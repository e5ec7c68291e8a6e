// host.clock(): milliseconds from the platform's high-resolution counter,
// finer than Date's whole milliseconds, keeping pace with the message loop.
var start = host.clock();
checkEqual(typeof start, "number", "host.clock() answers a number");
var next;
do {
    next = host.clock();
} while (next === start);
check(next - start < 0.5, "the clock moves in steps below half a millisecond, not " + (next - start));
host.pump(30);
var waited = host.clock() - next;
check(waited >= 25 && waited < 5000, "30 ms of pumping take about 30 ms on the clock, not " + waited);
host.log("clock ok");
