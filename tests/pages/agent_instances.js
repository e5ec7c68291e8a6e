// What script reads of the application instances before any is started, and
// a stop of an instance the page does not hold.
AgentPage.run(function () {
    var names = ["demo", ""];
    for (var i = 0; i < names.length; ++i) {
        var id = plugin.getInstanceID(names[i]);
        checkCodes(id, 0, 0, "getInstanceID(" + describeValue(names[i]) + ")");
        checkEqual(id.instanceID, 0, "no instance for " + describeValue(names[i]));
    }

    checkCodes(plugin.tavInit(), 0, 0, "tavInit");
    var stopped = plugin.tavStopInstance(4711);
    checkCodes(stopped, 12, 10, "stopping an instance this page did not start");
    checkEqual(stopped.instanceId, 4711, "instanceId names the instance");
    checkEqual(stopped.instanceID, undefined, "spelled instanceId, not instanceID");
    checkCodes(plugin.tavDeInit(), 0, 0, "tavDeInit");
});
host.log("agent instances ok");
