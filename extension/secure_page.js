// The pages the control is offered to: secure contexts only. A token bound to
// a plain-http origin could be used by anyone on the network path, so plain
// http counts only on the loopback addresses, for development.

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
