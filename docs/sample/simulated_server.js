// The server's side of provisioning with the simulated agent, as a relying
// page's server would do it (simulators/agent/README.md, "Provisioning"):
// it reads the device's hello, answers with the provision of an HOTP secret
// bound to the hello's nonce, and reads the acknowledge. Bytes are arrays of
// numbers 0..255; they cross the control as base64 text. The simulated
// protocol carries the secret as it is: for test and development secrets only.

var SimulatedServer = (function () {
    var alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    var magic = [0x5A, 0x53, 0x49, 0x4D];  // "ZSIM"
    var formatVersion = 1;
    var kinds = { hello: 1, provision: 2, acknowledge: 3 };
    var headerSize = 8;
    var nonceSize = 16;

    function encode(bytes) {
        var text = "";
        for (var i = 0; i < bytes.length; i += 3) {
            var n = (bytes[i] << 16) | ((i + 1 < bytes.length ? bytes[i + 1] : 0) << 8) |
                    (i + 2 < bytes.length ? bytes[i + 2] : 0);
            text += alphabet.charAt((n >> 18) & 63) + alphabet.charAt((n >> 12) & 63);
            text += i + 1 < bytes.length ? alphabet.charAt((n >> 6) & 63) : "=";
            text += i + 2 < bytes.length ? alphabet.charAt(n & 63) : "=";
        }
        return text;
    }

    // Skips whatever is not in the alphabet (the control's line feeds, "=").
    function decode(text) {
        var bytes = [];
        var bits = 0;
        var count = 0;
        for (var i = 0; i < text.length; ++i) {
            var value = alphabet.indexOf(text.charAt(i));
            if (value < 0) continue;
            bits = ((bits << 6) | value) & 0xFFFF;
            count += 6;
            if (count >= 8) {
                count -= 8;
                bytes.push((bits >> count) & 0xFF);
            }
        }
        return bytes;
    }

    function littleEndian(value, size) {
        var bytes = [];
        for (var i = 0; i < size; ++i) {
            bytes.push(value % 256);
            value = Math.floor(value / 256);
        }
        return bytes;
    }

    function readNumber(bytes, at, size) {
        var value = 0;
        for (var i = size - 1; i >= 0; --i) value = value * 256 + bytes[at + i];
        return value;
    }

    function header(kind, bodySize) {
        return magic.concat([formatVersion, kind], littleEndian(bodySize, 2));
    }

    // The message's body, after checking that it is one of this kind and size.
    function body(bytes, kind, bodySize, what) {
        var expected = header(kind, bodySize);
        if (bytes.length != headerSize + bodySize) throw new Error(what + ": " + bytes.length + " bytes");
        for (var i = 0; i < headerSize; ++i) {
            if (bytes[i] != expected[i]) throw new Error(what + ": header byte " + i + " is " + bytes[i]);
        }
        return bytes.slice(headerSize);
    }

    return {
        encode: encode,
        decode: decode,
        // The device's greeting: its session and the nonce the provision must carry.
        readHello: function (b64Hello) {
            var hello = body(decode(b64Hello), kinds.hello, 4 + nonceSize, "hello");
            return { session: readNumber(hello, 0, 4), nonce: hello.slice(4) };
        },
        // The provision of secret (text of 16 to 64 characters) with digits
        // (6 or 8) and the counter of the first password, for that hello.
        provision: function (b64Hello, secret, digits, counter) {
            var nonce = this.readHello(b64Hello).nonce;
            var secretBytes = [];
            for (var i = 0; i < secret.length; ++i) secretBytes.push(secret.charCodeAt(i) & 0xFF);
            var fields = nonce.concat([digits], littleEndian(counter, 8), [secretBytes.length], secretBytes);
            return encode(header(kinds.provision, fields.length).concat(fields));
        },
        // What the device took, and the size of the token the end hands out.
        readAcknowledge: function (b64Acknowledge) {
            var ack = body(decode(b64Acknowledge), kinds.acknowledge, 15, "acknowledge");
            return {
                session: readNumber(ack, 0, 4),
                digits: ack[4],
                counter: readNumber(ack, 5, 8),
                tokenSize: readNumber(ack, 13, 2)
            };
        }
    };
})();
