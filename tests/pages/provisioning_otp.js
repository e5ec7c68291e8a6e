// A whole provisioning as a relying page does it, against the simulated
// agent of the generation the fixture set (ZOR_AGENT_GENERATION): sessions in
// the plain data form, the SVP form and send-and-receive, tokens stored bound
// to the page's origin, listed, RFC 4226 passwords from them by file name and
// by text, and the files deleted. The agent's journal (ZOR_AGENT_JOURNAL)
// shows which exports the control chose.
var app = "demo-app";
var secret = "12345678901234567890";
// RFC 4226, Appendix D: the passwords of that secret for counters 0 to 9.
var rfcPasswords = ["755224", "287082", "359152", "969429", "338314", "254676", "287922", "162583", "399871",
                    "520489"];
var generation = Number(host.env("ZOR_AGENT_GENERATION"));
var journal = host.env("ZOR_AGENT_JOURNAL");
var tokenFolders = ["\\ZOR_tokens", "\\ZOR_tokens\\https_bank.example"];

// Negotiates the length: asks with none, then with what the agent asked for.
function negotiated(call, lengthKey, what) {
    var asked = call(0);
    checkCodes(asked, 0, 11, what + " with no room");
    check(asked[lengthKey] > 0, what + ": " + lengthKey + " is given");
    var answer = call(asked[lengthKey]);
    checkCodes(answer, 0, 0, what + " with the length asked for");
    checkEqual(answer[lengthKey], undefined, what + ": no " + lengthKey + " with status 0");
    return answer;
}

function start(what) {
    var started = plugin.tavStartProvisioning(app);
    checkCodes(started, 0, 0, what + ": tavStartProvisioning");
    checkEqual(typeof started.sessionHandle, "number", what + ": sessionHandle");
    return started.sessionHandle;
}

function checkAcknowledge(b64, session, what) {
    var ack = SimulatedServer.readAcknowledge(b64);
    checkEqual(ack.session, session, what + ": acknowledged session");
    checkEqual(ack.digits, 6, what + ": acknowledged digits");
    checkEqual(ack.counter, 0, what + ": acknowledged counter");
    return ack.tokenSize;
}

// Ends the session with the token stored bound to the page's origin only.
function endBound(session, fileName, tokenSize, what) {
    var end = negotiated(function (length) {
        return plugin.tavEndProvisioningDomainBinding(app, session, length, fileName, -1, "");
    }, "requiredEncTokenLen", what + ": tavEndProvisioningDomainBinding");
    checkEqual(SimulatedServer.decode(end.b64EncToken).length, tokenSize, what + ": the token's size");
    check(TokenPage.read("ZOR_tokens\\https_bank.example\\" + fileName) !== null, what + ": the token file");
    return end.b64EncToken;
}

function provisionPlain() {
    var session = start("plain");
    var hello = negotiated(function (length) { return plugin.tavReceiveData(app, session, 600, length); },
                           "requiredDataLen", "plain: hello");
    checkEqual(SimulatedServer.readHello(hello.b64Data).session, session, "plain: the hello's session");
    checkCodes(plugin.tavSendData(app, session, 600, SimulatedServer.provision(hello.b64Data, secret, 6, 0)), 0, 0,
               "plain: tavSendData");
    var ack = negotiated(function (length) { return plugin.tavReceiveData(app, session, 600, length); },
                         "requiredDataLen", "plain: acknowledge");
    return endBound(session, "plainToken", checkAcknowledge(ack.b64Data, session, "plain"), "plain");
}

function provisionSvp() {
    var session = start("SVP");
    var hello = negotiated(function (length) { return plugin.tavGetSVPMessage(app, session, length); },
                           "requiredDataLen", "SVP: hello");
    checkCodes(plugin.tavProcessSVPMessage(app, session, SimulatedServer.provision(hello.b64Data, secret, 6, 0)), 0,
               0, "SVP: tavProcessSVPMessage");
    var ack = negotiated(function (length) { return plugin.tavGetSVPMessage(app, session, length); },
                         "requiredDataLen", "SVP: acknowledge");
    return endBound(session, "svpToken", checkAcknowledge(ack.b64Data, session, "SVP"), "SVP");
}

// The token stays with script: no file name.
function provisionSendAndReceive() {
    var session = start("send-and-receive");
    var hello = negotiated(function (length) { return plugin.tavReceiveData(app, session, 600, length); },
                           "requiredDataLen", "send-and-receive: hello");
    var provision = SimulatedServer.provision(hello.b64Data, secret, 6, 0);
    var ack = negotiated(function (length) {
        return plugin.tavSendAndReceiveData(app, session, 600, provision, length);
    }, "requiredDataLen", "send-and-receive: tavSendAndReceiveData");
    var tokenSize = checkAcknowledge(ack.b64Data, session, "send-and-receive");
    var end = negotiated(function (length) { return plugin.tavEndProvisioning(app, session, length, ""); },
                         "requiredEncTokenLen", "send-and-receive: tavEndProvisioning");
    checkEqual(SimulatedServer.decode(end.b64EncToken).length, tokenSize, "send-and-receive: the token's size");
    return end.b64EncToken;
}

function password(b64Token, fileName, what) {
    var asked = plugin.tavGetOTP(app, 0, b64Token, "", 0, 0, fileName);
    checkCodes(asked, 0, 11, what + " with no room");
    checkEqual(asked.requiredOTPDataLen, 6, what + ": requiredOTPDataLen");
    check(asked.requiredEncTokenDataLen > 0, what + ": requiredEncTokenDataLen");
    var answer = plugin.tavGetOTP(app, 0, b64Token, "", asked.requiredOTPDataLen, asked.requiredEncTokenDataLen,
                                  fileName);
    checkCodes(answer, 0, 0, what);
    checkEqual(answer.b64OTP, SimulatedServer.encode(SimulatedServer.decode(answer.b64OTP)) + "\n",
               what + ": b64OTP ends in a line feed");
    var digits = SimulatedServer.decode(answer.b64OTP);
    checkEqual(String.fromCharCode.apply(null, digits), answer.OTP, what + ": b64OTP holds the OTP");
    return answer;
}

function checkJournal() {
    var text = host.readFile(journal);
    check(text !== null, "the journal was written");
    var third = generation >= 3;
    var expected = third ? ["TAV3_StartInstance app=\"demo-app\"", "TAV3_StartProvisioning instance=",
                            "TAV3_ReceiveData instance=[0-9]+ session=[0-9]+ type=600",
                            "TAV3_SendData instance=[0-9]+ session=[0-9]+ type=600 length=54 -> 0",
                            "TAV3_SendAndReceiveData instance=[0-9]+ session=[0-9]+ type=600",
                            "TAV3_EndProvisioning instance=", "TAV3_GetOTP instance=[0-9]+ session=0 tokenLength=81"]
                         : ["TAV_StartProvisioning app=\"demo-app\"", "TAV_ReceiveData app=\"demo-app\"",
                            "TAV_GetSVPMessage app=\"demo-app\"", "TAV_ProcessSVPMessage app=\"demo-app\"",
                            "TAV_SendData app=\"demo-app\" session=[0-9]+ type=600 length=54 -> 0",
                            "TAV_SendAndReceiveData app=\"demo-app\"", "TAV_EndProvisioning app=\"demo-app\"",
                            "TAV_GetOTP app=\"demo-app\" session=0 tokenLength=81"];
    for (var i = 0; i < expected.length; ++i)
        check(new RegExp("^" + expected[i], "m").test(text), "the journal has " + expected[i]);
    var absent = third ? /^(TAV_StartProvisioning|TAV_ProcessSVPMessage|TAV_GetSVPMessage|TAV_GetOTP) /m
                       : /^TAV3_/m;
    check(!absent.test(text), "the journal has no export of the other generation");
}

AgentPage.run(function () {
    TokenPage.run(function () {
        var made = [];
        for (var i = 0; i < tokenFolders.length; ++i) {
            if (host.makeDirectory(TokenPage.base + tokenFolders[i])) made.push(TokenPage.base + tokenFolders[i]);
        }
        try {
            host.removeFile(journal);
            checkCodes(plugin.tavInit(), 0, 0, "tavInit");
            var version = plugin.tavGetVersion();
            checkCodes(version, 0, 0, "tavGetVersion");
            checkEqual(version.version & 0xFF, generation, "the agent's generation");

            provisionPlain();
            provisionSvp();
            var kept = provisionSendAndReceive();
            checkEqual(describeTokens(plugin.tavEnumerateTokensDomainBinding()), "0 0 [plainToken,svpToken]",
                       "the page's token files");

            // The control does not write the advanced token back: by file name the first password comes again.
            var first = password("", "plainToken", "by file name");
            checkEqual(first.OTP, rfcPasswords[0], "the first password by file name");
            checkEqual(password("", "plainToken", "by file name again").OTP, rfcPasswords[0],
                       "the file still holds counter 0");
            // Each call's new token, fed back as text, gives the next counter; text wins over a file name.
            var token = first.b64EncToken;
            for (var counter = 1; counter < rfcPasswords.length; ++counter) {
                var next = password(token, counter == 1 ? "plainToken" : "", "counter " + counter);
                checkEqual(next.OTP, rfcPasswords[counter], "the password of counter " + counter);
                token = next.b64EncToken;
            }
            checkEqual(password("", "svpToken", "the SVP session's file").OTP, rfcPasswords[0],
                       "the SVP session's token");
            checkEqual(password(kept, "", "the kept token").OTP, rfcPasswords[0], "the send-and-receive token");

            checkCodes(plugin.tavGetOTP(app, 0, "", "", 6, 81, "missingToken"), 20, 10,
                       "a token file that does not exist");
            checkEqual(describeTokens(plugin.tavDeleteTokenDomainBinding("plainToken")), "0 0", "deleting plainToken");
            checkEqual(describeTokens(plugin.tavDeleteTokenDomainBinding("svpToken")), "0 0", "deleting svpToken");
            checkEqual(describeTokens(plugin.tavEnumerateTokensDomainBinding()), "0 0 []", "no token files left");
            checkCodes(plugin.tavGetOTP(app, 0, "", "", 6, 81, "plainToken"), 20, 10, "a deleted token file");
            checkCodes(plugin.tavDeInit(), 0, 0, "tavDeInit");
            checkJournal();
        } finally {
            host.removeFile(journal);
            while (made.length > 0) host.removeDirectory(made.pop());
        }
    });
});
host.log("provisioning and passwords ok");
