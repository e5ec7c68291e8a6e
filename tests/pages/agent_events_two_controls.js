// Two controls of one page register, events in flight for both; one is
// released (the environment says which), the other keeps its events, then
// goes too. The host warns when the module is still in use afterwards.
AgentPage.run(function () {
    var second = host.createControl();
    var fn = AgentEvents.onEvent;
    checkCodes(plugin.tavInit(), 0, 0, "tavInit of the first");
    checkCodes(second.tavInit(), 0, 0, "tavInit of the second");
    checkCodes(plugin.tavRegisterEventCallback("first", fn), 0, 0, "the first registers");
    checkCodes(second.tavRegisterEventCallback("second", fn), 0, 0, "the second registers");
    AgentEvents.waitFor("first", 1, 5000);

    var firstGoes = host.env("ZOR_RELEASED_FIRST") === "first";
    var gone = firstGoes ? plugin : second;
    var kept = firstGoes ? second : plugin;
    var keptApp = firstGoes ? "second" : "first";
    var goneApp = firstGoes ? "first" : "second";
    check(host.releaseControl(gone), "released");
    var goneHad = AgentEvents.of(goneApp).length;
    checkEqual(AgentEvents.waitFor(keptApp, 3, 5000), 3, "the control left gets all its events");
    checkEqual(AgentEvents.numbers(keptApp), "1,2,3", "in order, once each");
    host.pump(200);
    checkEqual(AgentEvents.of(goneApp).length, goneHad, "nothing for the released control");
    checkCodes(kept.tavRegisterEventCallback("later", fn), 0, 0, "the control left registers again");
    checkEqual(AgentEvents.waitFor("later", 3, 5000), 3, "and gets those events too");
    check(host.releaseControl(kept), "released the other");
});
host.log("two controls ok");
