// The guide's sample script as the sample page runs it, against the simulated
// agent: a token provisioned with the RFC 4226 test secret from counter 0
// gives that RFC's passwords, the page lists it while it lives, and a second
// run finds nothing left by the first.
var acknowledged = [];
var server = {
    provision: function (hello) { return SimulatedServer.provision(hello, "12345678901234567890", 6, 0); },
    acknowledge: function (acknowledge) { acknowledged.push(SimulatedServer.readAcknowledge(acknowledge)); }
};

function checkRun(what) {
    acknowledged = [];
    var outcome = ZorSample.run(plugin, server, "sampleToken", 3);
    checkEqual(outcome.version, "5.0.5", what + ": version");
    checkEqual(outcome.stored, true, what + ": token stored");
    checkEqual(acknowledged.length, 1, what + ": the server got the acknowledge");
    checkEqual(acknowledged[0].digits, 6, what + ": digits acknowledged");
    checkEqual(outcome.listed.join(","), "sampleToken", what + ": the page's tokens");
    checkEqual(outcome.passwords.join(","), "755224,287082,359152", what + ": passwords");
    checkEqual(outcome.deleted, true, what + ": token deleted");
    checkEqual(ZorSample.listTokens(plugin).length, 0, what + ": none left");
}

checkRun("first run");
checkRun("second run");

// A control that is not there: the object tag's element has no getVersion.
checkEqual(ZorSample.version({}), null, "no control");

// A token name the store refuses: nothing is provisioned under it.
checkEqual(plugin.tavInit().pluginRetCode, 0, "init for the refused name");
checkEqual(ZorSample.provision(plugin, server, "..\\escape"), false, "refused token name");
plugin.tavDeInit();
host.log("sample page ok");
