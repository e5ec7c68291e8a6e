// The pages the control is offered to: secure contexts only. A token bound to
// a plain-http origin could be used by anyone on the network path, so plain
// http counts only on the loopback addresses, for development.

const PAGE_REFUSAL = "The control is offered only to secure pages (https, or http on localhost).";
const ORIGIN_REFUSAL = "The control is offered only to a document with an origin of its own, not to a sandboxed one.";
const CONTEXT_REFUSAL = "The control is offered only to secure contexts: this frame is in a page that is not one.";

function isLoopbackHost(hostname) {
    if (hostname === "localhost" || hostname === "[::1]") return true;
    const parts = hostname.split(".");
    return parts.length === 4 && parts[0] === "127" && parts.every((p) => /^[0-9]{1,3}$/.test(p) && Number(p) < 256);
}

// `url` is the address the browser reports for the page, never one the page names.
export function isSecurePageUrl(url) {
    let parsed;
    try {
        parsed = new URL(url);
    } catch {
        return false;
    }
    if (parsed.protocol === "https:") return parsed.hostname !== "";
    return parsed.protocol === "http:" && isLoopbackHost(parsed.hostname);
}

// A sandboxed document runs in an opaque origin ("null"), cut off from its
// site's storage, as sites keep what their users uploaded; the host names the
// control's origin after the document's address, so such a document would
// reach its site's tokens.
function hasOwnOrigin(sender) {
    return typeof sender.origin === "string" && sender.origin === new URL(sender.url).origin;
}

// Why the document behind a port gets no host, or null when it gets one.
// `sender` is the browser's account of the document; `secureContext` is its
// window.isSecureContext as the relay read it, in a world the page's scripts
// cannot reach (a frame of a secure address inside a plain-http page is no
// secure context, and only the frame knows).
export function refusalOf(sender, secureContext) {
    if (!isSecurePageUrl(sender.url)) return PAGE_REFUSAL;
    if (!hasOwnOrigin(sender)) return ORIGIN_REFUSAL;
    if (secureContext !== true) return CONTEXT_REFUSAL;
    return null;
}
