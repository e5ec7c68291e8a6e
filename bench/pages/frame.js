// A remote display frame of about ZOR_BENCH_FRAME base64 characters (74
// pixels wide, as tall as fits) handed to the simulated display, against
// decoding the same text.
var floor = Bench.floor();
var width = 74;
var height = Math.floor((Bench.size("FRAME") * 3 / 4 - 4) / (width * 3));
var colour = 0x336699;

// The frame as Remote.frame makes it, without a byte per pixel in script:
// past its header the masked bytes repeat every 48 (16 base64 groups).
function frameText(key) {
    var header = [width & 0xFF, width >> 8, height & 0xFF, height >> 8];
    var length = 4 + width * height * 3;
    function bytes(from, to) {
        var out = [];
        for (var j = from; j < to; ++j) {
            var plain = j < 4 ? header[j] : colour >> 8 * ((j - 4) % 3) & 0xFF;
            out.push(plain ^ key[j % key.length]);
        }
        return out;
    }
    if (length <= 96) return Remote.base64(bytes(0, length));
    var rest = (length - 48) % 48;
    return Remote.base64(bytes(0, 48)) + Bench.repeated(Remote.base64(bytes(48, 96)), (length - 48 - rest) / 48) +
           Remote.base64(bytes(48, 48 + rest));
}

Bench.expect(plugin.mekInit(1, "F04F525645584F415448000000000001"), "mekInit");
Bench.expect(plugin.mekEstablishSession(), "mekEstablishSession");
var identifier = Remote.bytes("session-1"), setup = Remote.bytes("channel hello"), token = Remote.bytes("token");
var key = Remote.streamKey(Remote.channelFrame(identifier, setup, token));
Bench.expect(plugin.mekProcessRemoteMekMessage(Remote.base64(identifier), 1, Remote.base64(setup), Remote.base64(token),
                                               "", Remote.frame(2, 2, function () { return colour; }, key), "{0,0}",
                                               "{2,2}"), "mekProcessRemoteMekMessage");
var frame = frameText(key);
var control = function () { Bench.expect(plugin.mekSubmitFrame(1, "{0,0}", frame), "mekSubmitFrame"); };
var least = function () { floor.decode(frame); };
Bench.round("mekSubmitFrame", Bench.size("FRAMES"), control, least);
Bench.peakRise(floor, "mekSubmitFrame", Bench.size("PEAKS"), control, least);
plugin.mekCloseSession();
plugin.mekDeInit();
host.releaseControl(floor);
