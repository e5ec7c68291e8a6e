// The PIN pad of the example page: the secure display draws a pad with the
// bank's logo into the control's window, the user's clicks on its buttons
// reach the page's mouse functions, and the page hands each point to the
// display, which enters the digit under it. The clicks here are injected at
// the buttons' places, as a user would make them; the picture of the window
// is written to the PNG named by ZOR_DEMO_PNG.

function show(label, result) {
    host.log(label + ":", "pluginRetCode=" + result.pluginRetCode, "fnRetCode=" + result.fnRetCode);
}

var alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 of bytes, for the logo's pixels.
function base64(bytes) {
    var out = "";
    for (var i = 0; i < bytes.length; i += 3) {
        var a = bytes[i], b = i + 1 < bytes.length ? bytes[i + 1] : 0, c = i + 2 < bytes.length ? bytes[i + 2] : 0;
        var n = (a << 16) | (b << 8) | c;
        out += alphabet.charAt(n >> 18) + alphabet.charAt((n >> 12) & 63) +
               (i + 1 < bytes.length ? alphabet.charAt((n >> 6) & 63) : "=") +
               (i + 2 < bytes.length ? alphabet.charAt(n & 63) : "=");
    }
    return out;
}

// The text of base64 whose bytes are ASCII, as the display's answer is.
function fromBase64(text) {
    var bits = 0, count = 0, out = "";
    for (var i = 0; i < text.length; ++i) {
        var value = alphabet.indexOf(text.charAt(i));
        if (value < 0) continue;
        bits = (bits << 6) | value;
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += String.fromCharCode((bits >> count) & 0xff);
        }
    }
    return out;
}

// A 24 x 24 logo: a gold ring on the bank's blue, R, G, B per pixel.
var logoSide = 24, logo = [];
for (var y = 0; y < logoSide; ++y) {
    for (var x = 0; x < logoSide; ++x) {
        var dx = x - 11.5, dy = y - 11.5, r = Math.sqrt(dx * dx + dy * dy);
        var ring = r > 6 && r < 10;
        logo.push(ring ? 0xF0 : 0x10, ring ? 0xC0 : 0x30, ring ? 0x20 : 0x70);
    }
}

host.log("");
host.log("== The secure display: a PIN pad, entered with clicks as a user makes them");
show("mekInit", plugin.mekInit(1, "F04F525645584F415448000000000001"));
show("mekEstablishSession", plugin.mekEstablishSession());
var pad = plugin.mekCreateStdImage(1, 7, "{10,10}", "{140,168}", 0x103070, "{40,30}", 0xE8ECF4, 0, 0x102040, 0,
                                   "{" + logoSide + "," + logoSide + "}", base64(logo), 0, "");
show("mekCreateStdImage", pad);
host.log("the pad is image", pad.ImageId);

var pressed = [];
plugin.setMouseDownCallback(function (event) {
    var answer = plugin.mekMouseDown("{" + event.XCode + "," + event.YCode + "}");
    pressed.push(event.XCode + "," + event.YCode + " (" + answer.fnRetCode + ")");
});
plugin.setMouseUpCallback(function (event) {
    plugin.mekMouseUp("{" + event.XCode + "," + event.YCode + "}");
});

// Where the display put each digit: 1 to 9 in reading order, 0 alone in the
// fourth row; buttons 40 x 30, 4 apart, below the logo.
function centre(digit) {
    var index = digit == 0 ? 10 : digit - 1;
    return {x: 10 + 4 + (index % 3) * 44 + 20, y: 10 + logoSide + 4 + Math.floor(index / 3) * 34 + 15};
}

var pin = "2580";
for (var i = 0; i < pin.length; ++i) {
    var at = centre(parseInt(pin.charAt(i), 10));
    host.click(plugin, at.x, at.y);
    host.pump(40);
}
host.log("presses the page handed to the display:", pressed.join("; "));
host.log("releases seen:", plugin.mekGetButtonUpCount().ButtonUpCount);

// What the display answers for the input entered: "<image id>:<digits>" in
// base64, which the page hands to its server.
var response = plugin.mekProcessSubmitAndGetResponse();
show("mekProcessSubmitAndGetResponse", response);
var input = fromBase64(response.ClientInput);
var colon = input.indexOf(":");
host.log("ClientInput (base64 for the server):", response.ClientInput.replace(/\n/g, ""),
         "= \"" + input + "\": image " + input.substring(0, colon) + ", PIN " + input.substring(colon + 1));

var png = host.env("ZOR_DEMO_PNG");
if (png !== null) {
    host.screenshot(plugin, png);
    host.log("picture of the pad written");
}
show("mekCloseSession", plugin.mekCloseSession());
show("mekDeInit", plugin.mekDeInit());
