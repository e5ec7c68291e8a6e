// The page's world: window.zor, the control's methods as promises of the
// answers the control gives in IE mode (a result object, or null, a boolean
// or a text where the control answers one). Objects given where the control
// takes a function stay here, known to the host by a handle; the host's
// callbacks call them with the control's arguments. Secure contexts only,
// and not for a document in an opaque origin (a sandboxed one), which has no
// site's tokens.
//
// A call that does not reach an answer rejects with an Error whose `code`
// says why (extension/README.md lists them). When the control behind the page
// is replaced by a fresh one (its host ended, the extension's worker
// restarted, the page came back from the back/forward cache), zor fires
// "reset", with the `reason`, before the page's next answer.
(() => {
    if (!window.isSecureContext || window.origin === "null" || "zor" in window) return;
    const TO_EXTENSION = "zor:page-to-extension";
    const TO_PAGE = "zor:extension-to-page";
    // Each method with the positions of its callback arguments.
    const METHODS = {
        tavInit: [], tavStartProvisioning: [], tavSendData: [], tavReceiveData: [], tavDeInit: [],
        tavEndProvisioning: [], tavEndProvisioningDomainBinding: [], tavProcessSVPMessage: [], tavGetSVPMessage: [],
        tavSendAndReceiveData: [], tavGetCapabilities: [], tavGetVersion: [], tavInstall: [], tavUninstall: [],
        tavDoFWUpdate: [], tavGetOTP: [], tavEnumerateTokensDomainBinding: [], tavDeleteTokenDomainBinding: [],
        tavRegisterEventCallback: [1], tavUnRegisterEventCallback: [], getVersion: [], mekInit: [],
        mekEstablishSession: [], mekDeInit: [], mekCloseSession: [], mekMouseUp: [], mekMouseDown: [],
        mekSubmitButton: [], mekCancelButton: [], mekClearButton: [], mekSubmitFrame: [], mekSendRecv: [],
        mekRepaintImage: [], mekCreateStdImage: [], mekProcessRemoteMekMessage: [], mekGetVersion: [],
        setMouseUpCallback: [0], setMouseDownCallback: [0], mekProcessSubmitAndGetResponse: [],
        mekGetButtonUpCount: [], setDisplayEventsCallback: [0], mekStatusToString: [], getPlatformInfo: [],
        isUpdaterPromptRequired: [], tavStopInstance: [], getInstanceID: [],
    };
    // A firmware update, the slowest of the methods, takes a minute or two on
    // a device; a host silent for longer than this has hung.
    const DEFAULT_DEADLINE = 180000;
    const MAX_DEADLINE = 2147483647;
    // The page may replace these later; the channel keeps the originals.
    const post = window.postMessage.bind(window);
    const pending = new Map();
    const callbacks = new Map();
    const handles = new WeakMap();
    let nextId = 1;
    // From pagehide to pageshow no call can reach a host.
    let hidden = false;
    let pageDeadline = DEFAULT_DEADLINE;
    // What the control calls for display events, told here when the host's
    // window was closed by the user.
    let displayEvents = null;

    function failure(code, message, Kind = Error) {
        const error = new Kind(message);
        error.code = code;
        return error;
    }

    function checkedDeadline(ms) {
        if (typeof ms !== "number" || !(ms >= 1 && ms <= MAX_DEADLINE))
            throw new RangeError(`zor: a deadline is a number of milliseconds from 1 to ${MAX_DEADLINE}`);
        return ms;
    }

    function handleOf(target) {
        let handle = handles.get(target);
        if (handle === undefined) {
            handle = `cb${callbacks.size + 1}`;
            handles.set(target, handle);
            callbacks.set(handle, target);
        }
        return { callback: handle };
    }

    // What crosses to the control: the kinds of values IE mode's automation
    // hands it. A function, and any object where the control takes a
    // function, reaches it as an object it can call; the control decides.
    function argument(value, index, callbackAt, method) {
        const isObject = value !== null && (typeof value === "object" || typeof value === "function");
        if (typeof value === "function" || (isObject && callbackAt.includes(index))) return handleOf(value);
        if (value === null || ["string", "number", "boolean"].includes(typeof value)) return value;
        throw failure("argument-not-carried",
                      `zor.${method}: argument ${index + 1} is a ${typeof value}; ` +
                      "only strings, numbers, booleans, null and functions reach the control", TypeError);
    }

    function call(method, args, deadline) {
        return new Promise((resolve, reject) => {
            if (hidden) throw failure("page-hidden", `zor.${method}: the page is hidden`);
            const sent = args.map((value, index) => argument(value, index, METHODS[method], method));
            const id = nextId++;
            pending.set(id, { resolve, reject, method, first: args[0] });
            post({ channel: TO_EXTENSION, id, method, args: sent, deadline }, "*");
        });
    }

    // A target that is no function is what IE mode's control would fail to
    // call: nothing happens.
    function invoke(target, args) {
        if (typeof target !== "function") return;
        try {
            target(...(Array.isArray(args) ? args : []));
        } catch (e) {
            reportError(e);
        }
    }

    function settle(message) {
        const waiting = pending.get(message.id);
        if (waiting === undefined) return;
        pending.delete(message.id);
        if (message.type === "error") {
            waiting.reject(failure(typeof message.code === "string" ? message.code : "bad-call", message.error));
            return;
        }
        if (waiting.method === "setDisplayEventsCallback" && message.value === true) displayEvents = waiting.first;
        waiting.resolve(message.value);
    }

    function reset(reason) {
        displayEvents = null;
        const event = new Event("reset");
        Object.defineProperty(event, "reason", { value: reason, enumerable: true });
        zor.dispatchEvent(event);
    }

    function answer(message) {
        switch (message.type) {
            case "callback": invoke(callbacks.get(message.callback), message.args); break;
            case "result": case "error": settle(message); break;
            case "reset": reset(message.reason); break;
            case "displayClosed": invoke(displayEvents, [{ callback: 0, closed: true }]); break;
        }
    }

    window.addEventListener("message", (event) => {
        if (event.source !== window || event.data === null || typeof event.data !== "object") return;
        if (event.data.channel === TO_PAGE && event.data.message) answer(event.data.message);
    });

    // The page's connection ends as it is hidden (the relay ends it too): no
    // answer comes to a call still waiting.
    window.addEventListener("pagehide", () => {
        hidden = true;
        const waiting = [...pending.values()];
        pending.clear();
        for (const { reject, method } of waiting)
            reject(failure("page-hidden", `zor.${method}: the page was hidden before the control answered`));
    });
    window.addEventListener("pageshow", () => { hidden = false; });

    function withMethods(target, deadlineOf) {
        for (const method of Object.keys(METHODS)) {
            target[method] = (...args) => call(method, args, deadlineOf());
        }
        return Object.freeze(target);
    }

    class Zor extends EventTarget {
        get deadline() { return pageDeadline; }
        set deadline(ms) { pageDeadline = checkedDeadline(ms); }
        withDeadline(ms) {
            const deadline = checkedDeadline(ms);
            return withMethods({}, () => deadline);
        }
    }
    Object.freeze(Zor.prototype);
    const zor = withMethods(new Zor(), () => pageDeadline);
    Object.defineProperty(window, "zor", { value: zor, enumerable: false });
})();
