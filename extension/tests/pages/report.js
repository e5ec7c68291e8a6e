// The page's side of a test that reaches into no page: the case the query
// names runs its checks in the page and posts what failed to the test's
// server (POST /report/CASE); where the test acts meanwhile (on the host, on
// the host's window), the page posts CASE:STEP and waits for CASE:STEP:go.
const Report = (() => {
    const query = new URLSearchParams(location.search);
    const name = query.get("case");
    const failures = [];

    function check(condition, what) {
        if (!condition) failures.push(what);
        return condition;
    }

    // JSON with each object's keys in order: answers are compared by their contents.
    function canonical(value) {
        return JSON.stringify(value, (key, v) => (v !== null && typeof v === "object" && !Array.isArray(v)
            ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, v[k]])) : v));
    }

    function equal(actual, expected, what) {
        const [a, e] = [canonical(actual), canonical(expected)];
        return check(a === e, `${what}: ${a}, expected ${e}`);
    }

    function codes(answer, what, plugin = 0, fn = 0) {
        return equal([answer?.pluginRetCode, answer?.fnRetCode], [plugin, fn], what);
    }

    // A sandboxed document's requests come from an opaque origin: sent, never read.
    function post(report, body) {
        return fetch(`/report/${encodeURIComponent(report)}`, { method: "POST", mode: "no-cors", body: JSON.stringify(body) });
    }

    const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

    async function step(what, detail = {}) {
        await post(`${name}:${what}`, detail);
        for (;;) {
            const answer = await fetch(`/report/${encodeURIComponent(`${name}:${what}:go`)}`);
            if (answer.ok) return answer.json();
            await pause(50);
        }
    }

    // The promise's outcome: [code, message] when it rejects, ["resolved", value] otherwise.
    function outcome(promise) {
        return promise.then((value) => ["resolved", value], (e) => [e?.code ?? null, String(e?.message ?? e)]);
    }

    // The first answer to a call posted into the page's channel, as any of its scripts can post one; null
    // when none comes within `ms`.
    function rawCall(id, ms) {
        return new Promise((resolve) => {
            addEventListener("message", (e) => {
                const m = e.data && e.data.channel === "zor:extension-to-page" && e.data.message;
                if (m && m.id === id) resolve(m);
            });
            setTimeout(() => resolve(null), ms);
            postMessage({ channel: "zor:page-to-extension", id, method: "getVersion", args: [], deadline: 5000 }, "*");
        });
    }

    async function run(cases) {
        try {
            await cases[name]();
        } catch (e) {
            failures.push(`threw: ${e?.code ?? ""} ${e?.stack ?? e}`);
        }
        await post(name, { failures });
    }

    return { query, check, equal, codes, step, outcome, rawCall, pause, run };
})();
