// A relying page's provisioning and passwords through window.zor, against the
// simulated agent: the server's side is SimulatedServer. Every step's answer
// is kept in order (AgentFlow.steps) and shown on the page.
const AgentFlow = (() => {
    const app = "demo-app";
    const secret = "12345678901234567890";
    const dataType = 600;
    const bufferTooSmall = 11;
    const steps = [];

    function record(step, answer) {
        steps.push({ step, answer });
        document.getElementById("out").textContent += `${step}: ${JSON.stringify(answer)}\n`;
        return answer;
    }

    async function call(step, method, ...args) {
        return record(step, await zor[method](...args));
    }

    // Asks with no room first, then with the length the agent names under lengthKey.
    async function negotiated(step, lengthKey, ask) {
        const asked = record(`${step} with no room`, await ask(0));
        if (asked === null || asked.pluginRetCode !== 0 || asked.fnRetCode !== bufferTooSmall) return asked;
        return record(step, await ask(asked[lengthKey]));
    }

    // The session's token stored bound to the page's origin under tokenFile.
    async function provision(tokenFile) {
        const started = await call("tavStartProvisioning", "tavStartProvisioning", app);
        const session = started.sessionHandle;
        const receive = (length) => zor.tavReceiveData(app, session, dataType, length);
        const hello = await negotiated("hello", "requiredDataLen", receive);
        await call("tavSendData", "tavSendData", app, session, dataType,
                   SimulatedServer.provision(hello.b64Data, secret, 6, 0));
        const acknowledge = await negotiated("acknowledge", "requiredDataLen", receive);
        record("acknowledged", SimulatedServer.readAcknowledge(acknowledge.b64Data));
        return negotiated("tavEndProvisioningDomainBinding", "requiredEncTokenLen", (length) =>
            zor.tavEndProvisioningDomainBinding(app, session, length, tokenFile, -1, ""));
    }

    // A password from the token text when given, else from the token file.
    async function password(tokenFile, token) {
        const file = token === "" ? tokenFile : "";
        const asked = record("tavGetOTP with no room", await zor.tavGetOTP(app, 0, token, "", 0, 0, file));
        if (asked.pluginRetCode !== 0 || asked.fnRetCode !== bufferTooSmall) return asked;
        return call("tavGetOTP", "tavGetOTP", app, 0, token, "", asked.requiredOTPDataLen,
                    asked.requiredEncTokenDataLen, file);
    }

    // `count` passwords: the first from the file, each next one from the token the last one answered.
    async function passwords(tokenFile, count) {
        const otps = [];
        let token = "";
        for (let n = 0; n < count; ++n) {
            const answer = await password(tokenFile, token);
            if (answer.OTP === undefined) break;
            otps.push(answer.OTP);
            token = answer.b64EncToken;
        }
        return otps;
    }

    async function tokens() {
        const listed = await call("tavEnumerateTokensDomainBinding", "tavEnumerateTokensDomainBinding");
        return listed.tokenFileNames === undefined ? null : [...listed.tokenFileNames].sort();
    }

    return { steps, call, provision, password, passwords, tokens };
})();
