// Agent events reach the page's function on the page's thread, for both
// agent generations (the profile's Generation setting): each registration
// gets three events, 20 ms apart, from the simulated agent's own thread.
AgentPage.run(function () {
    var fn = AgentEvents.onEvent;
    checkCodes(plugin.tavInit(), 0, 0, "tavInit");

    // Refusals.
    checkCodes(plugin.tavRegisterEventCallback("", fn), 12, 0, "an empty appID");
    checkCodes(plugin.tavRegisterEventCallback("x", 5), 12, 0, "a number for a function");
    checkCodes(plugin.tavRegisterEventCallback("x", "f"), 12, 0, "a string for a function");
    checkCodes(plugin.tavRegisterEventCallback("x", null), 12, 0, "null for a function");
    var empty = plugin.tavUnRegisterEventCallback("");
    checkEqual(empty.pluginRetCode, 13, "unregistering an empty appID");
    checkCodes(plugin.tavUnRegisterEventCallback("never"), 22, 0, "unregistering what was never registered");
    checkCodes(plugin.tavRegisterEventCallback("twice", fn), 0, 0, "a first registration");
    checkCodes(plugin.tavRegisterEventCallback("twice", fn), 22, 0, "the same application again");
    checkEqual(AgentEvents.waitFor("twice", 3, 5000), 3, "the first registration keeps its events");

    // What arrives, where.
    checkCodes(plugin.tavRegisterEventCallback("demo", fn), 0, 0, "registering demo");
    checkEqual(AgentEvents.waitFor("demo", 3, 5000), 3, "three events for demo");
    for (var i = 0; i < 3; ++i) {
        var event = AgentEvents.of("demo")[i];
        check(event.onPageThread, "event " + i + " on the page's thread");
        checkEqual(event.appName, "demo", "event " + i + ": appName");
        checkEqual(event.dataSrc, 7, "event " + i + ": dataSrc");
        checkEventData(event, i + 1, "event " + i);
        checkEqual(event.b64Data.charAt(event.b64Data.length - 1), "\n", "event " + i + ": b64Data ends its line");
    }

    // A name of 40 characters reaches script cut to 32.
    var long = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    checkCodes(plugin.tavRegisterEventCallback(long, fn), 0, 0, "registering a name of 40 characters");
    checkEqual(AgentEvents.waitFor(long.substring(0, 32), 3, 5000), 3, "its events, under 32 characters");

    // Posted while the page was busy, unregistered before the page took them:
    // dropped; registered again, delivered.
    checkCodes(plugin.tavRegisterEventCallback("gone", fn), 0, 0, "registering gone");
    AgentEvents.stayBusy(400);
    checkCodes(plugin.tavUnRegisterEventCallback("gone"), 0, 0, "unregistering gone");
    host.pump(200);
    checkEqual(AgentEvents.of("gone").length, 0, "events of an unregistered application");
    checkCodes(plugin.tavRegisterEventCallback("gone", fn), 0, 0, "registering gone again");
    checkEqual(AgentEvents.waitFor("gone", 3, 5000), 3, "events after registering again");
    checkEqual(AgentEvents.numbers("gone"), "1,2,3", "the new registration's events");

    // A function that runs the message loop gets no event inside itself, and
    // those that came meanwhile follow.
    AgentEvents.inside = function () { host.pump(60); };
    checkCodes(plugin.tavRegisterEventCallback("nested", fn), 0, 0, "registering nested");
    checkEqual(AgentEvents.waitFor("nested", 3, 5000), 3, "every event of a pumping function");
    AgentEvents.inside = null;
    checkEqual(AgentEvents.numbers("nested"), "1,2,3", "in order, once each");
    checkEqual(AgentEvents.deepest(), 1, "no event inside another");

    checkCodes(plugin.tavDeInit(), 0, 0, "tavDeInit");
});
host.log("agent events ok");
