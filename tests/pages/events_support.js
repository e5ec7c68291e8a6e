// Shared by the agent event pages: the events that reach the page's function,
// by application, with the bytes decoded; and a wait that runs the message
// loop until enough have come.

var AgentEvents = (function () {
    var alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    function decode(text) {
        var bytes = [];
        var bits = 0;
        var value = 0;
        for (var i = 0; i < text.length; ++i) {
            var digit = alphabet.indexOf(text.charAt(i));
            if (digit < 0) continue;
            value = (value << 6) | digit;
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                bytes.push((value >> bits) & 0xFF);
            }
        }
        return bytes;
    }

    var byApp = {};
    var depth = 0;
    var deepest = 0;
    var pageThread = host.threadId;

    // The page's event function: records, then runs what the page asked for.
    function onEvent(event) {
        ++depth;
        if (depth > deepest) deepest = depth;
        var bytes = decode(event.b64Data);
        var n = bytes.length;
        var record = {
            appName: event.appName,
            dataSrc: event.dataSrc,
            b64Data: event.b64Data,
            bytes: bytes,
            number: n >= 4 ? bytes[n - 4] + bytes[n - 3] * 256 + bytes[n - 2] * 65536 + bytes[n - 1] * 16777216 : -1,
            onPageThread: host.threadId === pageThread
        };
        if (!byApp[event.appName]) byApp[event.appName] = [];
        byApp[event.appName].push(record);
        try {
            if (AgentEvents.inside) AgentEvents.inside(record);
        } finally {
            --depth;
        }
    }

    return {
        onEvent: onEvent,
        inside: null,
        of: function (app) { return byApp[app] || []; },
        deepest: function () { return deepest; },
        // Runs the message loop until app has count events or ms passed.
        waitFor: function (app, count, ms) {
            var end = new Date().getTime() + ms;
            while (this.of(app).length < count && new Date().getTime() < end) host.pump(10);
            return this.of(app).length;
        },
        // Busy for ms without running the message loop: posted events wait.
        stayBusy: function (ms) {
            var end = new Date().getTime() + ms;
            while (new Date().getTime() < end) {}
        },
        numbers: function (app) {
            var numbers = [];
            var events = this.of(app);
            for (var i = 0; i < events.length; ++i) numbers.push(events[i].number);
            return numbers.join(",");
        }
    };
})();

// What the simulated agent sends with each event (the profile's settings):
// the bytes 0 to 255, then the event's number in its series.
function checkEventData(record, number, what) {
    checkEqual(record.bytes.length, 260, what + ": data length");
    for (var i = 0; i < 256; ++i) {
        if (record.bytes[i] !== i) checkEqual(record.bytes[i], i, what + ": byte " + i);
    }
    checkEqual(record.number, number, what + ": number in its series");
}
