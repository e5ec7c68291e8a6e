// Helpers of the remote display pages: bytes as base64 text, the channel
// setup frame, and the simulated device's stream key and masked frames
// (simulators/display/README.md, "Remote sessions").

var Remote = (function () {
    var alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    function base64(bytes) {
        var text = "";
        for (var i = 0; i < bytes.length; i += 3) {
            var n = bytes[i] << 16 | (i + 1 < bytes.length ? bytes[i + 1] << 8 : 0) |
                    (i + 2 < bytes.length ? bytes[i + 2] : 0);
            text += alphabet.charAt(n >> 18 & 63) + alphabet.charAt(n >> 12 & 63) +
                    (i + 1 < bytes.length ? alphabet.charAt(n >> 6 & 63) : "=") +
                    (i + 2 < bytes.length ? alphabet.charAt(n & 63) : "=");
        }
        return text;
    }

    function bytes(text) {
        var out = [];
        for (var i = 0; i < text.length; ++i) out.push(text.charCodeAt(i) & 0xFF);
        return out;
    }

    function channelFrame(identifier, setup, token) {
        var frame = [identifier.length >> 8, identifier.length & 0xFF].concat(identifier, setup);
        return frame.concat([token.length >> 8, token.length & 0xFF], token);
    }

    function streamKey(channel) {
        var sum = 0;
        for (var i = 0; i < channel.length; ++i) sum = (sum + channel[i]) & 0xFF;
        var key = [];
        for (var k = 0; k < 16; ++k) key.push(0x5A ^ k ^ sum);
        return key;
    }

    // colourAt(x, y) answers 0xRRGGBB; the frame goes out as base64 text.
    function frame(width, height, colourAt, key) {
        var plain = [width & 0xFF, width >> 8, height & 0xFF, height >> 8];
        for (var y = 0; y < height; ++y) {
            for (var x = 0; x < width; ++x) {
                var c = colourAt(x, y);
                plain.push(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
            }
        }
        for (var j = 0; j < plain.length; ++j) plain[j] ^= key[j % key.length];
        return base64(plain);
    }

    return { base64: base64, bytes: bytes, channelFrame: channelFrame, streamKey: streamKey, frame: frame };
})();
