// The page's world: window.zor, the control's methods as promises of the
// answers the control gives in IE mode (a result object, or null, a boolean
// or a text where the control answers one). Functions given to the callback
// setters stay here, known to the host by a handle; the host's callbacks call
// them with the control's arguments. Secure contexts only, and not for a
// document in an opaque origin (a sandboxed one), which has no site's tokens.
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
    // The page may replace these later; the channel keeps the originals.
    const post = window.postMessage.bind(window);
    const pending = new Map();
    const callbacks = new Map();
    const handles = new WeakMap();
    let nextId = 1;

    function handleOf(fn) {
        let handle = handles.get(fn);
        if (handle === undefined) {
            handle = `cb${callbacks.size + 1}`;
            handles.set(fn, handle);
            callbacks.set(handle, fn);
        }
        return { callback: handle };
    }

    // What crosses to the control: the control's own kinds of values. A
    // callback argument that is no function goes as null, which the control
    // refuses as it refuses any non-function there.
    function argument(value, index, callbackAt, method) {
        if (typeof value === "function") return handleOf(value);
        if (callbackAt.includes(index)) return null;
        if (value === null || ["string", "number", "boolean"].includes(typeof value)) return value;
        throw new TypeError(`zor.${method}: argument ${index + 1} is a ${typeof value}; ` +
                            "only strings, numbers, booleans, null and functions reach the control");
    }

    function call(method, args) {
        return new Promise((resolve, reject) => {
            const id = nextId++;
            const sent = args.map((value, index) => argument(value, index, METHODS[method], method));
            pending.set(id, { resolve, reject });
            post({ channel: TO_EXTENSION, id, method, args: sent }, "*");
        });
    }

    function runCallback(handle, args) {
        const fn = callbacks.get(handle);
        if (fn === undefined) return;
        try {
            fn(...(Array.isArray(args) ? args : []));
        } catch (e) {
            reportError(e);
        }
    }

    function answer(message) {
        if (message.type === "callback") {
            runCallback(message.callback, message.args);
            return;
        }
        const waiting = pending.get(message.id);
        if (waiting === undefined) return;
        pending.delete(message.id);
        if (message.type === "result") waiting.resolve(message.value);
        else if (message.type === "error") waiting.reject(new Error(message.error));
    }

    window.addEventListener("message", (event) => {
        if (event.source !== window || event.data === null || typeof event.data !== "object") return;
        if (event.data.channel === TO_PAGE && event.data.message) answer(event.data.message);
    });

    const zor = {};
    for (const method of Object.keys(METHODS)) {
        zor[method] = (...args) => call(method, args);
    }
    Object.defineProperty(window, "zor", { value: Object.freeze(zor), enumerable: false });
})();
