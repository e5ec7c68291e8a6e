// The sample page's script: the control's version, provisioning a token bound
// to the page's origin, passwords from it, listing and deleting the page's
// tokens. It runs in the browser and under the page host alike: the page
// supplies the control, the server and zorSampleWrite(line) for its output.

var ZorSample = (function () {
    var app = "sample-app";
    // The server message type of the simulated provisioning protocol.
    var dataType = 600;
    var bufferTooSmall = 11;

    function succeeded(result) {
        return result !== null && typeof result == "object" && result.pluginRetCode == 0 && result.fnRetCode == 0;
    }

    function report(label, result) {
        if (result === null || typeof result != "object") {
            zorSampleWrite(label + ": no answer");
            return;
        }
        zorSampleWrite(label + ": pluginRetCode=" + result.pluginRetCode + " fnRetCode=" + result.fnRetCode);
    }

    // Null when the object tag made no control: the browser then shows an
    // object without the method.
    function version(control) {
        try {
            return control.getVersion();
        } catch (e) {
            return null;
        }
    }

    // Every output is asked for with no room first, then with the length the
    // agent names under lengthKey.
    function negotiated(call, lengthKey) {
        var asked = call(0);
        if (asked === null || asked.pluginRetCode != 0 || asked.fnRetCode != bufferTooSmall) return asked;
        return call(asked[lengthKey]);
    }

    function listTokens(control) {
        var listed = control.tavEnumerateTokensDomainBinding();
        var names = [];
        if (!succeeded(listed)) return null;
        for (var i = 0; i < listed.tokenFileNames.length; ++i) names.push(listed.tokenFileNames[i]);
        return names;
    }

    function deleteToken(control, tokenFile) {
        var deleted = control.tavDeleteTokenDomainBinding(tokenFile);
        report("tavDeleteTokenDomainBinding " + tokenFile, deleted);
        return deleted !== null && deleted.pluginRetCode == 0;
    }

    // server.provision(helloBase64) answers the server's provisioning message;
    // server.acknowledge(acknowledgeBase64) takes the device's last word.
    function provision(control, server, tokenFile) {
        var started = control.tavStartProvisioning(app);
        report("tavStartProvisioning", started);
        if (!succeeded(started)) return false;
        var session = started.sessionHandle;
        var receive = function (length) { return control.tavReceiveData(app, session, dataType, length); };
        var hello = negotiated(receive, "requiredDataLen");
        report("tavReceiveData hello", hello);
        if (!succeeded(hello)) return false;
        var sent = control.tavSendData(app, session, dataType, server.provision(hello.b64Data));
        report("tavSendData", sent);
        if (!succeeded(sent)) return false;
        var acknowledge = negotiated(receive, "requiredDataLen");
        report("tavReceiveData acknowledge", acknowledge);
        if (!succeeded(acknowledge)) return false;
        server.acknowledge(acknowledge.b64Data);
        // -1 is script's true: bind the stored token to this page's origin.
        var end = negotiated(function (length) {
            return control.tavEndProvisioningDomainBinding(app, session, length, tokenFile, -1, "");
        }, "requiredEncTokenLen");
        report("tavEndProvisioningDomainBinding", end);
        return succeeded(end);
    }

    // From the token file when token is empty, else from the token text the
    // last password answered (the control does not write it back to the file).
    function password(control, tokenFile, token) {
        var file = token == "" ? tokenFile : "";
        var asked = control.tavGetOTP(app, 0, token, "", 0, 0, file);
        if (asked === null || asked.pluginRetCode != 0 || asked.fnRetCode != bufferTooSmall) {
            report("tavGetOTP", asked);
            return null;
        }
        var answer = control.tavGetOTP(app, 0, token, "", asked.requiredOTPDataLen, asked.requiredEncTokenDataLen,
                                       file);
        report("tavGetOTP", answer);
        if (!succeeded(answer)) return null;
        return { otp: answer.OTP, token: answer.b64EncToken || "" };
    }

    // The whole page: answers what a page would show, or null where a step failed.
    function run(control, server, tokenFile, count) {
        var outcome = { version: version(control), stored: false, passwords: [], listed: null, deleted: false };
        zorSampleWrite("control version: " + outcome.version);
        if (outcome.version === null) return outcome;
        var initialised = control.tavInit();
        report("tavInit", initialised);
        if (!succeeded(initialised)) return outcome;
        var before = listTokens(control) || [];
        for (var i = 0; i < before.length; ++i) {
            if (before[i] == tokenFile) deleteToken(control, tokenFile);
        }
        outcome.stored = provision(control, server, tokenFile);
        outcome.listed = listTokens(control);
        zorSampleWrite("tokens: " + (outcome.listed === null ? "none listed" : outcome.listed.join(", ")));
        var token = "";
        for (var n = 0; outcome.stored && n < count; ++n) {
            var next = password(control, tokenFile, token);
            if (next === null) break;
            zorSampleWrite("password: " + next.otp);
            outcome.passwords.push(next.otp);
            token = next.token;
        }
        if (outcome.stored) outcome.deleted = deleteToken(control, tokenFile);
        report("tavDeInit", control.tavDeInit());
        return outcome;
    }

    // A PIN pad in the control's window: the image id, or null where a step
    // failed (the session is then closed and the initialisation given back).
    // Each press and release on the pad goes to the display with its point
    // (the callback's "XCode" and "YCode"); onPointer(kind) is told of it.
    function showPinPad(control, imageId, onPointer) {
        var initialised = control.mekInit(1, "F04F525645584F415448000000000001");
        report("mekInit", initialised);
        if (!succeeded(initialised)) return null;
        var session = control.mekEstablishSession();
        report("mekEstablishSession", session);
        // 16 leaves a session without events open: the sample closes it too.
        if (session === null || session.pluginRetCode != 0 || (session.fnRetCode != 0 && session.fnRetCode != 42)) {
            closePinPad(control);
            return null;
        }
        control.setMouseDownCallback(function (e) {
            report("mekMouseDown", control.mekMouseDown("{" + e.XCode + "," + e.YCode + "}"));
            onPointer("down");
        });
        control.setMouseUpCallback(function (e) {
            report("mekMouseUp", control.mekMouseUp("{" + e.XCode + "," + e.YCode + "}"));
            onPointer("up");
        });
        var pad = control.mekCreateStdImage(1, imageId, "{10,10}", "{200,180}", 0x203040, "{40,30}", 0x1080F0, 0,
                                            0xFFEE00, 0, "{0,0}", "", 0, "");
        report("mekCreateStdImage", pad);
        if (!succeeded(pad)) {
            closePinPad(control);
            return null;
        }
        return pad.ImageId;
    }

    function closePinPad(control) {
        report("mekCloseSession", control.mekCloseSession());
        var given = control.mekDeInit();
        if (given !== null) report("mekDeInit", given);
    }

    return { version: version, provision: provision, password: password, listTokens: listTokens,
             deleteToken: deleteToken, run: run, showPinPad: showPinPad, closePinPad: closePinPad };
})();
