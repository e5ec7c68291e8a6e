// The cases every browser runs, each checked in the page itself (report.js):
// the query's "case" names one, and its other parameters are what the test
// tells the page (the product's version, the server's port).
(() => {
    const { query, check, equal, codes, step, outcome, rawCall, pause } = Report;
    // RFC 4226, Appendix D: the passwords of the secret "12345678901234567890" for counters 0 to 9.
    const RFC_4226 = ["755224", "287082", "359152", "969429", "338314", "254676", "287922", "162583", "399871",
                      "520489"];
    const ECHO = { pluginRetCode: 0, echo: "getVersion", args: [] };
    const ORIGIN_REFUSAL = "The control is offered only to a document with an origin of its own, not to a sandboxed one.";
    const CONTEXT_REFUSAL = "The control is offered only to secure contexts: this frame is in a page that is not one.";

    const resets = [];
    if (window.zor) zor.addEventListener("reset", (e) => resets.push(e.reason));

    async function until(what, done, ms) {
        const deadline = Date.now() + ms;
        while (!done() && Date.now() < deadline) await pause(20);
        return check(done(), `${what} within ${ms} ms`);
    }

    async function echoed(what) {
        equal(await zor.getVersion(), ECHO, what);
    }

    async function documentWithoutControl(refusal) {
        equal("zor" in window, false, "window.zor");
        equal(await rawCall(5, 3000), refusal && { type: "error", id: 5, code: "refused-context", error: refusal },
              "the answer to a call the document posts itself");
    }

    async function sandboxed() {
        equal(self.origin, "null", "the sandboxed document's origin");
        await documentWithoutControl(ORIGIN_REFUSAL);
    }

    async function pinPad() {
        // A display session opens only once the user has interacted with the page.
        await step("loaded");
        const opened = await DisplayFlow.openForUser();
        equal([opened.downSet, opened.upSet, opened.eventsSet], [true, true, true], "the page's functions set");
        codes(opened.init, "mekInit");
        codes(opened.session, "mekEstablishSession");
        codes(opened.pad, "mekCreateStdImage");
        const { presses } = await step("opened");
        const got = await DisplayFlow.handedWhen(2 * presses.length, 10000);
        equal(got.pointer, presses.flatMap(([x, y]) => ["down", "up"].map((kind) => ({ kind, point: `{${x},${y}}` }))),
              "the points the page's pointer functions got");
        equal(got.handed.map((h) => [h.kind, h.answer?.pluginRetCode, h.answer?.fnRetCode]),
              presses.flatMap(() => [["down", 0, 0], ["up", 0, 0]]), "the display's answers");
        const done = await DisplayFlow.submit();
        codes(done.submitted, "mekProcessSubmitAndGetResponse");
        equal(atob(done.submitted.ClientInput.replace(/\s/g, "")), `77:${query.get("pin")}`, "the input submitted");
        codes(done.closed, "mekCloseSession");
        codes(done.deinit, "mekDeInit");
        await step("closed");
    }

    function frame(src) {
        const element = document.createElement("iframe");
        element.src = src;
        document.body.appendChild(element);
        return new Promise((resolve) => element.addEventListener("load", () => resolve(element)));
    }

    const CASES = {
        async version() {
            equal(await zor.getVersion(), query.get("version"), "getVersion: the product's version as text");
            const init = await zor.tavInit();
            codes(init, "tavInit");
            equal(Object.keys(init).sort(), ["fnRetCode", "pluginRetCode"], "tavInit: a result object's keys");
            const agent = await zor.tavGetVersion();
            codes(agent, "tavGetVersion");
            equal(agent.version & 0xFF, 3, "tavGetVersion: the simulated agent's generation");
            equal(await zor.mekMouseDown(""), null, "mekMouseDown of an empty text");
            equal(await zor.setMouseDownCallback(() => {}), true, "setMouseDownCallback of a function");
            equal(await zor.setMouseUpCallback(5), false, "setMouseUpCallback of a number");
            codes(await zor.tavDeInit(), "tavDeInit");
        },

        async provisioning() {
            codes(await zor.tavInit(), "tavInit");
            const end = await AgentFlow.provision("rfcToken");
            codes(end, "the token stored");
            check(typeof end?.b64EncToken === "string", "the stored token's text");
            equal(AgentFlow.steps.filter((s) => s.answer?.pluginRetCode !== undefined && s.answer.pluginRetCode !== 0)
                .map((s) => s.step), [], "steps the control refused");
            equal(await AgentFlow.tokens(), ["rfcToken"], "the page's token files");
            equal(await AgentFlow.passwords("rfcToken", 10), RFC_4226, "the passwords of counters 0 to 9");
            equal((await AgentFlow.password("rfcToken", "")).OTP, RFC_4226[0], "the file still holds counter 0");
            codes(await zor.tavDeInit(), "tavDeInit");
        },

        async otherOrigin() {
            // Nothing the page posts names an address: what the relay takes is a call of this page.
            for (const url of [`http://localhost:${query.get("port")}/shared.html`, "https://bank.example/"]) {
                postMessage({ channel: "zor:page-to-extension", type: "open", page: "1:0", url }, "*");
                postMessage({ channel: "zor:page-to-extension", id: 500, method: "tavInit", args: [], url,
                              sender: { url } }, "*");
            }
            await zor.tavInit();
            equal(await AgentFlow.tokens(), [], "no token files of http://localhost");
            codes(await AgentFlow.password("rfcToken", ""), "no password from localhost's token file", 20, 10);
            await zor.tavDeleteTokenDomainBinding("rfcToken");
            codes(await zor.tavDeInit(), "tavDeInit");
        },

        async ownOrigin() {
            await zor.tavInit();
            equal(await AgentFlow.tokens(), ["rfcToken"], "its token file still there");
            codes(await zor.tavDeleteTokenDomainBinding("rfcToken"), "deleting its token file");
            equal(await AgentFlow.tokens(), [], "no token files left");
            codes(await zor.tavDeInit(), "tavDeInit");
        },

        async agentEvents() {
            const events = [];
            codes(await zor.tavInit(), "tavInit");
            codes(await zor.tavRegisterEventCallback("demo", (event) => events.push(event)),
                  "tavRegisterEventCallback");
            await until("three events", () => events.length >= 3, 10000);
            const data = Array.from({ length: 256 }, (_, i) => i);
            events.forEach((event, n) => {
                equal(Object.keys(event).sort(), ["appName", "b64Data", "dataSrc"], `event ${n + 1}: keys`);
                equal([event.appName, event.dataSrc], ["demo", 7], `event ${n + 1}: appName and dataSrc`);
                const bytes = Array.from(atob(event.b64Data.replace(/\s/g, "")), (c) => c.charCodeAt(0));
                equal(bytes, [...data, n + 1, 0, 0, 0], `event ${n + 1}: its bytes`);
            });
            codes(await zor.tavUnRegisterEventCallback("demo"), "tavUnRegisterEventCallback");
            codes(await zor.tavDeInit(), "tavDeInit");
        },

        pinPad,

        async notSecure() {
            equal(window.isSecureContext, false, "isSecureContext of a plain-http page");
            await documentWithoutControl(null);
        },

        async insecureFrame() {
            equal(window.isSecureContext, false, "isSecureContext of a loopback frame in a plain-http page");
            await documentWithoutControl(CONTEXT_REFUSAL);
        },

        sandboxedPage: sandboxed,
        sandboxedFrame: sandboxed,

        async backForwardCache() {
            await echoed("the call that starts the host");
            await step("started");
            const waiting = outcome(zor.tavInit());
            const restored = new Promise((resolve) => addEventListener("pageshow", (e) => resolve(e.persisted)));
            await pause(200);
            location.href = `http://127.0.0.1:${query.get("port")}/back.html`;
            equal(await restored, true, "the page shown again from the cache");
            equal((await waiting)[0], "page-hidden", "the call waiting as it was hidden");
            await until("the reset", () => resets.length > 0, 5000);
            equal(resets, ["page-restored"], "the resets heard");
            await echoed("a call after the page came back");
        },

        async hostUnavailable() {
            const [code, message] = await outcome(zor.getVersion());
            equal(code, "host-unavailable", "the code of a call without a host");
            const prefix = "The control's host could not be started: ";
            check(message.startsWith(prefix) && message.length > prefix.length &&
                  !message.endsWith("Native host has exited."), `the browser's reason: ${message}`);
        },

        async typedFailures() {
            equal((await outcome(zor.tavGetVersion("a", { a: 1 })))[0], "argument-not-carried", "an object");
            equal((await outcome(zor.tavInstall("app", "a".repeat(16 * 1024 * 1024))))[0], "too-large",
                  "a call over the host's limit");
            for (const ms of [0, -1, NaN, 2147483648]) {
                let thrown = null;
                try { zor.deadline = ms; } catch (e) { thrown = e.name; }
                equal(thrown, "RangeError", `a deadline of ${ms}`);
            }
            await echoed("the next call, on the same host");
        },

        async hostBound() {
            const frames = await Promise.all(Array.from({ length: 5 }, () => frame("plumbing.html")));
            const settled = await Promise.all(frames.map((f) => outcome(f.contentWindow.zor.getVersion())));
            equal(settled.map(([code]) => code).sort(), ["resolved", "resolved", "resolved", "resolved", "too-many-hosts"],
                  "the five frames' calls");
            const refused = frames[settled.findIndex(([code]) => code === "too-many-hosts")];
            frames.find((f) => f !== refused).remove();
            let answer = null;
            for (let tries = 0; tries < 100 && answer === null; ++tries) {
                const [code, value] = await outcome(refused.contentWindow.zor.getVersion());
                if (code === "resolved") answer = value;
                else await pause(100);
            }
            equal(answer, ECHO, "the refused frame's call once another frame went");
        },

        async hostGone() {
            await echoed("the call that starts the host");
            await step("started");
            await until("the reset", () => resets.length > 0, 20000);
            equal(resets, ["host-exited"], "the resets heard");
            await echoed("the next call, on a fresh host");
        },

        async deadline() {
            await echoed("the call that starts the host");
            await step("started");
            zor.deadline = 1500;
            const started = Date.now();
            const outcomes = await Promise.all([outcome(zor.getVersion()), outcome(zor.withDeadline(60000).tavInit())]);
            const elapsed = Date.now() - started;
            check(elapsed > 1400 && elapsed < 10000, `the deadline passed after ${elapsed} ms`);
            equal(outcomes.map(([code]) => code), ["timeout", "host-gone"], "the calls' codes");
            check(outcomes[0][1].startsWith("zor.getVersion: no answer within 1500 ms"), `the timeout: ${outcomes[0][1]}`);
            await until("the reset", () => resets.length > 0, 5000);
            equal(resets, ["host-timeout"], "the resets heard");
            zor.deadline = 180000;
            await echoed("the next call, on a fresh host");
        },
    };

    addEventListener("load", () => Report.run(CASES));
})();
