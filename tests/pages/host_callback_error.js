// A script function run by a control (the probe) that throws: the control
// goes on, the page never sees the exception, and the run still fails.
// ZORHOST_SCENARIO picks the scenario; CMakeLists.txt holds the expected error
// lines, with the place of each throw below.
function failing() {
    throw new Error("from the callback");
}
var scenarios = {
    runAtOnce: function () {
        checkEqual(plugin.run(failing), false, "the probe saw the function fail");
    },
    runFromPump: function () {
        plugin.runLater(failing);
        host.pump(200);
    },
    runAfterThePage: function () {
        plugin.runLater(failing);
    },
    caughtInside: function () {
        checkEqual(plugin.run(function () {
            try {
                failing();
            } catch (e) {
            }
        }), true, "the probe saw the function succeed");
    },
    nested: function () {
        checkEqual(plugin.run(function () { plugin.run(failing); }), true, "the outer function succeeded");
    }
};
var scenario = host.env("ZORHOST_SCENARIO");
check(scenarios.hasOwnProperty(scenario), "ZORHOST_SCENARIO names a scenario: " + scenario);
scenarios[scenario]();
host.log("end");
