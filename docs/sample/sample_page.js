// The sample page's own part, between the control and the page's server:
// index.html runs it in IE mode with the object element as the control, and
// scripts/run-sample under the page host. The page supplies zorSampleWrite.

// Stands in for the page's server against the simulated agent only
// (simulated_server.js): a real page posts the device's messages to its
// server and hands back the answers.
var sampleServer = {
    provision: function (hello) { return SimulatedServer.provision(hello, "12345678901234567890", 6, 0); },
    acknowledge: function (acknowledge) { SimulatedServer.readAcknowledge(acknowledge); }
};

function runSample(control) {
    var outcome = ZorSample.run(control, sampleServer, "sampleToken", 3);
    if (outcome.version === null) {
        zorSampleWrite("The control is not installed, or the page is not in IE mode.");
        return;
    }
    var pad = ZorSample.showPinPad(control, 1, function (kind) { zorSampleWrite("pointer " + kind); });
    zorSampleWrite(pad === null ? "no PIN pad" : "PIN pad " + pad + " shown");
}

function closeSample(control) {
    ZorSample.closePinPad(control);
}
