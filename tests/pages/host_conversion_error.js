// An exception thrown by script while the control's arguments are converted
// (a toString run by native code): an error only when the page does not
// catch it. ZORHOST_SCENARIO picks the scenario; CMakeLists.txt holds the
// expected error lines, with the place of each throw below.
function throwing() {
    return { toString: function () { throw new Error("x"); } };
}
var scenarios = {
    caught: function () {
        try {
            plugin.getInstanceID(throwing());
        } catch (e) {
            host.log("caught");
        }
    },
    uncaught: function () {
        plugin.getInstanceID(throwing());
    },
    caughtThenAnother: function () {
        try {
            plugin.getInstanceID(throwing());
        } catch (e) {
        }
        throw new Error("another");
    },
    throughFinally: function () {
        try {
            plugin.getInstanceID(throwing());
        } finally {
            host.log("finally");
        }
    }
};
var scenario = host.env("ZORHOST_SCENARIO");
check(scenarios.hasOwnProperty(scenario), "ZORHOST_SCENARIO names a scenario: " + scenario);
scenarios[scenario]();
host.log("end");
