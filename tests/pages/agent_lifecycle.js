// tavInit and tavDeInit over the process-wide count: each control gives back
// only the initialisations it holds (its release gives back all of them), and
// the agent is deinitialised when the last one in the process goes.
// Whether the simulated agent is initialised shows in tavDoFWUpdate
// ("fnRetCode" 32 while it is not).
var kNotInitialised = 32;

function checkAgentInitialised(expected, what) {
    checkCodes(plugin.tavDoFWUpdate(), 0, expected ? 0 : kNotInitialised, what);
}

AgentPage.run(function () {
    checkCodes(plugin.tavDeInit(), 0, 0, "tavDeInit before any tavInit");
    checkAgentInitialised(false, "nothing initialised yet");

    checkCodes(plugin.tavInit(), 0, 0, "first tavInit");
    checkCodes(plugin.tavInit(), 0, 0, "second tavInit");
    checkCodes(plugin.tavDeInit(), 0, 0, "first tavDeInit");
    checkAgentInitialised(true, "one tavInit still open");
    checkCodes(plugin.tavDeInit(), 0, 0, "second tavDeInit");
    checkAgentInitialised(false, "both matched");
    checkCodes(plugin.tavDeInit(), 0, 0, "a further tavDeInit");

    var second = host.createControl();
    checkCodes(plugin.tavInit(), 0, 0, "tavInit on the first control");
    checkCodes(second.tavInit(), 0, 0, "tavInit on the second control");
    checkCodes(plugin.tavDeInit(), 0, 0, "tavDeInit on the first control");
    checkAgentInitialised(true, "the second control still holds the agent");
    checkCodes(plugin.tavDeInit(), 0, 0, "a further tavDeInit on the first control");
    checkAgentInitialised(true, "the first control held no more");
    checkCodes(second.tavDeInit(), 0, 0, "tavDeInit on the second control");
    checkAgentInitialised(false, "the last holder deinitialised it");

    for (var i = 1; i <= 3; ++i) checkCodes(second.tavInit(), 0, 0, "tavInit " + i + " before the control goes");
    checkEqual(host.releaseControl(second), true, "releasing the second control");
    second = null;
    CollectGarbage();
    checkAgentInitialised(false, "its release gave back all three");
    checkCodes(plugin.tavInit(), 0, 0, "tavInit after the release");
    checkAgentInitialised(true, "initialised afresh");
    checkCodes(plugin.tavDeInit(), 0, 0, "tavDeInit after the release");
    checkAgentInitialised(false, "deinitialised afresh");
});
host.log("agent lifecycle ok");
