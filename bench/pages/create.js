// A control created and sited by the host until its first method answers,
// against the floor; each is released again, outside the time.
var floorDll = host.env("ZOR_BENCH_FLOOR");
var times = Bench.size("CONTROLS");

// Milliseconds per control; the first one made is not timed.
function perControl(create) {
    var total = 0;
    for (var i = 0; i <= times; ++i) {
        var start = host.clock();
        var control = create();
        control.getVersion();
        if (i > 0) total += host.clock() - start;
        host.releaseControl(control);
        control = null;
    }
    return total / times;
}

Bench.sides("createControl", function () { return perControl(function () { return host.createControl(); }); },
            function () { return perControl(function () { return host.createControl(floorDll); }); });
