// Shared by the benchmark's pages: what the driver asks for (sizes, the
// round, the floor DLL), timing, and the lines the driver reads:
//   result ROW control|floor MS   milliseconds per operation
//   lost ROW control|floor N      events that never reached the page
//   memory ROW control|floor B    bytes the peak working set rose by

var Bench = (function () {
    function setting(name) {
        var text = host.env(name);
        if (text === null || text === "") throw new Error(name + " is not set");
        return text;
    }

    function webapiFolder() { return host.env("AppData").replace(/\\Roaming$/, "") + "\\LocalLow\\Orvex\\webapi"; }

    // Milliseconds per run of fn over `times` runs, after one that is not timed.
    function perRun(times, fn) {
        fn();
        var start = host.clock();
        for (var i = 0; i < times; ++i) fn();
        return (host.clock() - start) / times;
    }

    // The two sides one after the other, the control first in even rounds
    // and the floor first in odd ones; each side's function answers what
    // `each` is given with the side's name.
    function inTurn(control, floor, each) {
        var first = Number(setting("ZOR_BENCH_ROUND")) % 2 == 0;
        var order = first ? [["control", control], ["floor", floor]] : [["floor", floor], ["control", control]];
        for (var i = 0; i < 2; ++i) each(order[i][0], order[i][1]());
    }

    // The most the process's peak working set rose over one run of fn, of
    // `times`: the meter (the floor) sets the peak back before each run.
    function mostPeakRise(meter, times, fn) {
        var most = 0;
        for (var i = 0; i < times; ++i) {
            var base = meter.resetPeakWorkingSet();
            fn();
            most = Math.max(most, meter.peakWorkingSet() - base);
        }
        return most;
    }

    return {
        size: function (name) { return Number(setting("ZOR_BENCH_" + name)); },
        webapiFolder: webapiFolder,
        floor: function () { return host.createControl(setting("ZOR_BENCH_FLOOR")); },
        report: function (row, side, ms) { host.log("result", row, side, ms); },
        lost: function (row, side, count) { host.log("lost", row, side, count); },
        // The two sides of a round, each a function answering its
        // milliseconds per operation.
        sides: function (row, control, floor) {
            var bench = this;
            inTurn(control, floor, function (side, ms) { bench.report(row, side, ms); });
        },
        // The common case: `times` runs of each side's function.
        round: function (row, times, control, floor) {
            this.sides(row, function () { return perRun(times, control); }, function () { return perRun(times, floor); });
        },
        // Each side's peak extra working set over `times` runs of its
        // function, taken apart from the timed runs.
        peakRise: function (meter, row, times, control, floor) {
            inTurn(function () { return mostPeakRise(meter, times, control); },
                   function () { return mostPeakRise(meter, times, floor); },
                   function (side, bytes) { host.log("memory", row, side, bytes); });
        },
        // The agent is called only while the updater's last run is recent:
        // its file, fresh for body, is put back afterwards.
        withAgent: function (body) {
            var folder = webapiFolder();
            host.makeDirectory(folder);
            var file = folder + "\\lastUpdatewin32-ie";
            var saved = host.readFile(file);
            host.writeFile(file, String(Math.floor(new Date().getTime() / 1000) - 60) + "\n");
            try {
                body();
            } finally {
                if (saved !== null) host.writeFile(file, saved); else host.removeFile(file);
            }
        },
        // Stops the page when the control did not do the work that is timed.
        expect: function (result, what) {
            if (result === null || typeof result != "object" || result.pluginRetCode !== 0 || result.fnRetCode !== 0)
                throw new Error(what + " failed: " + (result === null || typeof result != "object" ? String(result) :
                                result.pluginRetCode + " " + result.fnRetCode));
        },
        repeated: function (text, count) {
            var out = "";
            for (; count > 0; count >>= 1, text += text) {
                if (count & 1) out += text;
            }
            return out;
        }
    };
})();
