// One native host per page: each content-script port (one per tab, frame and
// document) gets a native port of its own, so one page's control, origin and
// callbacks never meet another's. The page's address is the one the browser
// reports for the port's sender, and only a document whose origin is that
// address's gets a host; nothing the page says reaches "open". A tab has at
// most HOSTS_PER_TAB hosts at once: each is a process with a window.
import { refusalOf } from "./secure_page.js";

const HOST_NAME = "com.orvex.webapi.zor";
const HOSTS_PER_TAB = 4;
// The ports of each tab that hold a host. A worker that stops loses this, and
// every port with it.
const hostsByTab = new Map();

function pageId(sender) {
    return `${sender.tab.id}:${sender.frameId}:${sender.documentId}`;
}

function isCall(message) {
    return message !== null && typeof message === "object" && message.type === "call" &&
           Number.isSafeInteger(message.id) && typeof message.method === "string" && Array.isArray(message.args);
}

// The relay rejects the page's waiting calls with `code`.
function closePage(page, code, error) {
    page.postMessage({ type: "gone", code, error });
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
        if (refusal !== null) closePage(page, "refused-context", refusal);
        else openHost(page, sender);
    };
    page.onMessage.addListener(first);
}

// The tab's set of ports with a host, with `page` in it; null when full.
function holdHost(tab, page) {
    const hosts = hostsByTab.get(tab) ?? new Set();
    if (hosts.size >= HOSTS_PER_TAB) return null;
    hosts.add(page);
    hostsByTab.set(tab, hosts);
    return () => {
        hosts.delete(page);
        if (hosts.size === 0 && hostsByTab.get(tab) === hosts) hostsByTab.delete(tab);
    };
}

function openHost(page, sender) {
    const release = holdHost(sender.tab.id, page);
    if (release === null) {
        closePage(page, "too-many-hosts",
                  `The control serves at most ${HOSTS_PER_TAB} documents of a tab at once; this tab has that many.`);
        return;
    }
    let native;
    try {
        native = chrome.runtime.connectNative(HOST_NAME);
    } catch (e) {
        release();
        closePage(page, "host-unavailable", `The control's host could not be started: ${e.message}`);
        return;
    }
    let open = true;
    let opened = false;
    native.onMessage.addListener((message) => {
        if (!open) return;
        if (message?.type === "opened") opened = true;
        page.postMessage(message);
    });
    // Chromium tells why a native port ended in runtime.lastError, Firefox in the port's own error.
    native.onDisconnect.addListener((port) => {
        const reason = port.error?.message ?? chrome.runtime.lastError?.message ?? "Native host has exited.";
        if (!open) return;
        open = false;
        release();
        if (opened) closePage(page, "host-gone", `The control's host went away: ${reason}`);
        else closePage(page, "host-unavailable", `The control's host could not be started: ${reason}`);
    });
    page.onMessage.addListener((message) => {
        if (open && isCall(message))
            native.postMessage({ type: "call", id: message.id, method: message.method, args: message.args });
    });
    page.onDisconnect.addListener(() => {
        if (!open) return;
        open = false;
        release();
        native.postMessage({ type: "close" });
        native.disconnect();
    });
    native.postMessage({ type: "open", page: pageId(sender), url: sender.url });
}

chrome.runtime.onConnect.addListener((port) => {
    if (port.name === "zor-page") connect(port);
    else port.disconnect();
});
