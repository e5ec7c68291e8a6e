// The isolated world's half: carries this page's calls to the service worker
// and its answers back. Only messages the page's own window posted are taken
// (not another frame's), and only as calls: what reaches the host about the
// page's address comes from the browser, not from here.
//
// Every call settles. A call that cannot be carried (an argument of another
// kind, too large) is refused alone and the connection stays. Each
// connection keeps its calls in the order the host answers them; the oldest
// one has its deadline, and a host that lets it pass is ended with its
// connection. When a connection that had a control ends, its calls reject
// with the reason and the page hears "reset"; the next call starts a new
// host. The connection ends when the page is hidden, and a page shown again
// from the back/forward cache hears "reset" too.
//
// This world answers for what the page cannot fake: whether its frame is a
// secure context (the service worker is told at connect), and, for a display
// session, whether the frame is the top-level document or of its origin and
// whether the user has interacted with the page.
(() => {
    const TO_EXTENSION = "zor:page-to-extension";
    const TO_PAGE = "zor:extension-to-page";
    // What the host reads of one call, as JSON; the browser's own cap on a
    // message is larger, and a call over it would never arrive.
    const REQUEST_LIMIT = 16 * 1024 * 1024;
    const MAX_DEADLINE = 2147483647;
    const NOT_SECURE = "The control is offered only to secure contexts: this frame is in a page that is not one.";
    const NOT_TOP = "A display session opens only for the top-level document or a frame of its origin.";
    const NOT_ACTIVATED = "A display session opens only after the user has interacted with the page.";
    const encoder = new TextEncoder();
    let connection = null;
    // Whether the page was hidden while a control served it.
    let hiddenWithControl = false;

    function toPage(message) {
        window.postMessage({ channel: TO_PAGE, message }, "*");
    }

    function refuse(id, code, error) {
        toPage({ type: "error", id, code, error });
    }

    function armDeadline(conn) {
        clearTimeout(conn.timer);
        conn.timer = null;
        const oldest = conn.pending.entries().next();
        if (oldest.done) return;
        const [id, waiting] = oldest.value;
        conn.timer = setTimeout(() => expire(conn, id, waiting), waiting.deadline);
    }

    // Ends `conn` for good; its calls reject as `codeOf(id)` says, and a page
    // that had a control there hears `resetReason`.
    function end(conn, codeOf, error, resetReason) {
        if (conn.ended) return;
        conn.ended = true;
        if (connection === conn) connection = null;
        clearTimeout(conn.timer);
        for (const id of conn.pending.keys()) refuse(id, codeOf(id), error(id));
        conn.pending.clear();
        if (conn.opened && resetReason) toPage({ type: "reset", reason: resetReason });
    }

    function expire(conn, id, waiting) {
        conn.port.disconnect();
        end(conn, (other) => (other === id ? "timeout" : "host-gone"),
            (other) => (other === id
                ? `zor.${waiting.method}: no answer within ${waiting.deadline} ms; the control's host was ended`
                : "The control's host was ended: an earlier call had no answer within its deadline."),
            "host-timeout");
    }

    function fromExtension(conn, message) {
        if (message.type === "gone") {
            conn.gone = message;
            return;
        }
        if (message.type === "opened") {
            conn.opened = true;
            return;
        }
        if (message.type === "result" || message.type === "error") {
            const oldest = conn.pending.keys().next().value;
            conn.pending.delete(message.id);
            if (message.id === oldest) armDeadline(conn);
        }
        toPage(message);
    }

    // A worker that stops takes its ports along without a word; a host that
    // went is reported by the worker first.
    function lost(conn) {
        const gone = conn.gone;
        if (gone) end(conn, () => gone.code, () => gone.error, "host-exited");
        else end(conn, () => "host-gone",
                 () => "The extension's service worker stopped, and the control's host with it.", "worker-restarted");
    }

    function connect() {
        const conn = { port: chrome.runtime.connect({ name: "zor-page" }), pending: new Map(), timer: null,
                       opened: false, ended: false, gone: null };
        conn.port.postMessage({ type: "context", secureContext: window.isSecureContext });
        conn.port.onMessage.addListener((message) => fromExtension(conn, message));
        conn.port.onDisconnect.addListener(() => lost(conn));
        return conn;
    }

    // A value as the host reads it, or undefined for one it cannot take.
    // JSON has no NaN or infinities; IE mode passes them as numbers.
    function wireValue(value) {
        if (value === null || typeof value === "string" || typeof value === "boolean") return value;
        if (typeof value === "number") return Number.isFinite(value) ? value : { number: String(value) };
        if (typeof value === "object" && Object.keys(value).length === 1 &&
            typeof value.callback === "string") return { callback: value.callback };
        return undefined;
    }

    function isTopOrOfItsOrigin() {
        if (window.top === window) return true;
        try {
            return window.top.location.origin === window.location.origin;
        } catch {
            return false;
        }
    }

    // Why the call is refused here, as [code, text], or null.
    function refusalOf(method) {
        if (!window.isSecureContext) return ["refused-context", NOT_SECURE];
        if (method !== "mekEstablishSession") return null;
        if (!isTopOrOfItsOrigin()) return ["refused-frame", NOT_TOP];
        if (!navigator.userActivation.hasBeenActive) return ["refused-activation", NOT_ACTIVATED];
        return null;
    }

    function requestSize(request) {
        const text = JSON.stringify(request);
        return text.length * 3 <= REQUEST_LIMIT ? text.length : encoder.encode(text).length;
    }

    function send(id, method, args, deadline) {
        const wire = args.map(wireValue);
        const unsent = wire.indexOf(undefined);
        if (unsent >= 0)
            return refuse(id, "argument-not-carried", `zor.${method}: argument ${unsent + 1} cannot reach the control`);
        const request = { type: "call", id, method, args: wire };
        const size = requestSize(request);
        if (size > REQUEST_LIMIT)
            return refuse(id, "too-large", `The call's ${size} bytes are over the host's limit of ${REQUEST_LIMIT} bytes.`);
        if (connection?.pending.has(id)) return refuse(id, "bad-call", `A call with id ${id} is waiting already.`);
        let conn;
        try {
            conn = connection ??= connect();
            conn.port.postMessage(request);
        } catch (e) {
            return refuse(id, "host-unavailable", `The extension cannot reach its host: ${e.message}`);
        }
        conn.pending.set(id, { method, deadline });
        if (conn.pending.size === 1) armDeadline(conn);
    }

    function call(data) {
        const { id, method, args, deadline } = data;
        if (!Number.isSafeInteger(id) || typeof method !== "string" || !Array.isArray(args)) return;
        const refusal = refusalOf(method);
        if (refusal !== null) return refuse(id, ...refusal);
        if (typeof deadline !== "number" || !(deadline >= 1 && deadline <= MAX_DEADLINE))
            return refuse(id, "bad-call", `zor.${method}: a call needs a deadline of 1 to ${MAX_DEADLINE} ms`);
        send(id, method, args, deadline);
    }

    window.addEventListener("message", (event) => {
        if (event.source !== window || event.data === null || typeof event.data !== "object") return;
        if (event.data.channel === TO_EXTENSION) call(event.data);
    });

    // The page's own world rejects what is waiting; the host ends with the
    // connection, as it would when the page goes for good.
    window.addEventListener("pagehide", () => {
        const conn = connection;
        if (conn === null) return;
        hiddenWithControl = conn.opened;
        conn.pending.clear();
        conn.port.disconnect();
        end(conn, null, null, null);
    });

    window.addEventListener("pageshow", (event) => {
        if (!event.persisted || !hiddenWithControl) return;
        hiddenWithControl = false;
        toPage({ type: "reset", reason: "page-restored" });
    });
})();
