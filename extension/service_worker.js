// One native host per page: each content-script port (one per tab, frame and
// document) gets a native port of its own, so one page's control, origin and
// callbacks never meet another's. The page's address is the one the browser
// reports for the port's sender, and only a document whose origin is that
// address's gets a host; nothing the page says reaches "open".
import { refusalOf } from "./secure_page.js";

const HOST_NAME = "com.orvex.webapi.zor";
// The host accepts requests up to this size; it skips a larger one without
// knowing its id, so such a call is answered here instead.
const REQUEST_LIMIT = 16 * 1024 * 1024;
const encoder = new TextEncoder();

function pageId(sender) {
    return `${sender.tab.id}:${sender.frameId}:${sender.documentId}`;
}

function isCall(message) {
    return message !== null && typeof message === "object" && message.type === "call" &&
           Number.isSafeInteger(message.id) && typeof message.method === "string" && Array.isArray(message.args);
}

function closePage(page, reason) {
    page.postMessage({ type: "gone", error: reason });
    page.disconnect();
}

// The relay's first message says whether its frame is a secure context,
// which only the frame knows; the host starts once that and the sender pass.
function connect(page) {
    const sender = page.sender;
    if (sender.id !== chrome.runtime.id || !sender.tab || typeof sender.url !== "string") {
        page.disconnect();
        return;
    }
    const first = (message) => {
        page.onMessage.removeListener(first);
        const reported = message !== null && typeof message === "object" && message.type === "context";
        const refusal = refusalOf(sender, reported ? message.secureContext : undefined);
        if (refusal !== null) closePage(page, refusal);
        else openHost(page, sender);
    };
    page.onMessage.addListener(first);
}

function openHost(page, sender) {
    const id = pageId(sender);
    let native;
    try {
        native = chrome.runtime.connectNative(HOST_NAME);
    } catch (e) {
        closePage(page, `The control's host could not be started: ${e.message}`);
        return;
    }
    let open = true;
    native.onMessage.addListener((message) => {
        if (open) page.postMessage(message);
    });
    native.onDisconnect.addListener(() => {
        const reason = chrome.runtime.lastError?.message ?? "Native host has exited.";
        if (open) closePage(page, `The control's host went away: ${reason}`);
        open = false;
    });
    page.onMessage.addListener((message) => {
        if (!open || !isCall(message)) return;
        const request = { type: "call", id: message.id, method: message.method, args: message.args };
        const size = encoder.encode(JSON.stringify(request)).length;
        if (size > REQUEST_LIMIT) {
            const error = `The call's ${size} bytes are over the host's limit of ${REQUEST_LIMIT} bytes.`;
            page.postMessage({ type: "error", id: message.id, error });
            return;
        }
        native.postMessage(request);
    });
    page.onDisconnect.addListener(() => {
        if (!open) return;
        open = false;
        native.postMessage({ type: "close" });
        native.disconnect();
    });
    native.postMessage({ type: "open", page: id, url: sender.url });
}

chrome.runtime.onConnect.addListener((port) => {
    if (port.name === "zor-page") connect(port);
    else port.disconnect();
});
