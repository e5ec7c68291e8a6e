// The isolated world's half: carries this page's calls to the service worker
// and its answers back. Only messages the page's own window posted are taken
// (not another frame's), and only as calls: what reaches the host about the
// page's address comes from the browser, not from here. Each connection
// keeps the ids it has not answered yet, so that when its host goes away
// exactly those calls fail, and a call made afterwards starts a new host.
// A frame that is no secure context (one of a secure address inside a
// plain-http page) has its calls refused here; the service worker, told at
// connect what this world reads of it (the page cannot change that), refuses
// it too.
(() => {
    const TO_EXTENSION = "zor:page-to-extension";
    const TO_PAGE = "zor:extension-to-page";
    const NOT_SECURE = "The control is offered only to secure contexts: this frame is in a page that is not one.";
    let connection = null;

    function toPage(message) {
        window.postMessage({ channel: TO_PAGE, message }, "*");
    }

    function fromExtension(conn, message) {
        if (message.type === "gone") {
            conn.reason = message.error;
            return;
        }
        if (message.type === "result" || message.type === "error") conn.pending.delete(message.id);
        toPage(message);
    }

    function connect() {
        const conn = { port: chrome.runtime.connect({ name: "zor-page" }), pending: new Set(),
                       reason: "The control's host went away." };
        conn.port.postMessage({ type: "context", secureContext: window.isSecureContext });
        conn.port.onMessage.addListener((message) => fromExtension(conn, message));
        conn.port.onDisconnect.addListener(() => {
            if (connection === conn) connection = null;
            for (const id of conn.pending) toPage({ type: "error", id, error: conn.reason });
            conn.pending.clear();
        });
        return conn;
    }

    function call(data) {
        const { id, method, args } = data;
        if (!Number.isSafeInteger(id) || typeof method !== "string" || !Array.isArray(args)) return;
        if (!window.isSecureContext) {
            toPage({ type: "error", id, error: NOT_SECURE });
            return;
        }
        try {
            connection ??= connect();
            connection.pending.add(id);
            connection.port.postMessage({ type: "call", id, method, args });
        } catch (e) {
            connection?.pending.delete(id);
            connection = null;
            toPage({ type: "error", id, error: `The extension cannot reach its host: ${e.message}` });
        }
    }

    window.addEventListener("message", (event) => {
        if (event.source !== window || event.data === null || typeof event.data !== "object") return;
        if (event.data.channel === TO_EXTENSION) call(event.data);
    });
})();
