// Version, capabilities with their length negotiation, firmware update, and
// the refusal of every agent method while the last update is overdue.
AgentPage.run(function () {
    var version = plugin.tavGetVersion();
    checkCodes(version, 0, 0, "tavGetVersion");
    checkEqual(version.version & 0xFF, 3, "generation in the version's low byte");

    var asked = plugin.tavGetCapabilities("", 0, 0);
    checkCodes(asked, 0, 11, "tavGetCapabilities with no room");
    check(asked.requiredDataLen > 0, "requiredDataLen is given");
    checkEqual(asked.b64Data, undefined, "no b64Data with status 11");

    var caps = plugin.tavGetCapabilities("", 0, asked.requiredDataLen);
    checkCodes(caps, 0, 0, "tavGetCapabilities with the length asked for");
    checkEqual(typeof caps.b64Data, "string", "b64Data is text");
    checkEqual(caps.b64Data.length, Math.ceil(asked.requiredDataLen / 3) * 4 + 1, "b64Data holds the record");
    check(/^[A-Za-z0-9+\/]+=*\n$/.test(caps.b64Data), "b64Data is base64 ending in a line feed");
    checkEqual(caps.requiredDataLen, undefined, "no requiredDataLen with status 0");

    checkCodes(plugin.tavGetCapabilities("", 0, 65536), 0, 11, "65536 tells the agent 0");
    checkCodes(plugin.tavGetCapabilities("", 0, -1), 14, 10, "a negative length cannot be allocated");
    checkCodes(plugin.tavDoFWUpdate(), 0, 32, "tavDoFWUpdate before tavInit");

    AgentPage.setLastUpdate(2 * 86400);
    var refused = {
        tavInit: function () { return plugin.tavInit(); },
        tavGetVersion: function () { return plugin.tavGetVersion(); },
        tavGetCapabilities: function () { return plugin.tavGetCapabilities("", 0, 64); },
        tavDoFWUpdate: function () { return plugin.tavDoFWUpdate(); },
        tavStopInstance: function () { return plugin.tavStopInstance(1); }
    };
    for (var name in refused) checkCodes(refused[name](), 17, 10, name + " while the update is overdue");
    checkCodes(plugin.tavDeInit(), 0, 0, "tavDeInit reports 0 also then");
});
host.log("agent queries ok");
