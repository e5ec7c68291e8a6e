// A remote display session drawn by the simulated display into the
// control's window, seen in PNGs of that window: its first frame with a token
// from text, a second session's with the token of a file the page's origin
// holds, a later frame; then a captcha's submitted input answered back.
var shotPath = host.env("TEMP") + "\\zor_display_remote.png";
var white = 0xFFFFFF, corner = 0xFF0000;

function shot() { return new Shot(host.screenshot(plugin, shotPath)); }

// 16 x 8: a red top-left pixel, the left half in `left`, the right in `right`.
function framePixels(x, y, left, right) {
    return [
        {what: "corner", x: x, y: y, colour: corner},
        {what: "left half", x: x + 3, y: y + 4, colour: left},
        {what: "right half", x: x + 12, y: y + 4, colour: right},
        {what: "right of it", x: x + 16, y: y + 4, colour: white},
        {what: "below it", x: x + 3, y: y + 8, colour: white}
    ];
}

function frameText(key, left, right) {
    return Remote.frame(16, 8, function (x, y) { return x == 0 && y == 0 ? corner : x < 8 ? left : right; }, key);
}

checkCodes(plugin.mekInit(1, "F04F525645584F415448000000000001"), 0, 0, "mekInit");
checkCodes(plugin.mekEstablishSession(), 0, 0, "mekEstablishSession");

var identifier = Remote.bytes("session-7"), setup = Remote.bytes("channel hello");
var b64Identifier = Remote.base64(identifier), b64Setup = Remote.base64(setup);

// The token from text.
var textToken = Remote.bytes("text token");
var key = Remote.streamKey(Remote.channelFrame(identifier, setup, textToken));
var first = plugin.mekProcessRemoteMekMessage(b64Identifier, 41, b64Setup, Remote.base64(textToken), "",
                                              frameText(key, 0x336699, 0xCC8800), "{30,40}", "{16,8}");
checkCodes(first, 0, 0, "remote session with a token from text");
checkPixels(shot(), framePixels(30, 40, 0x336699, 0xCC8800), "first frame");

// The token from the origin's token file, in a second session over the first.
TokenPage.run(function () {
    TokenPage.place("ZOR_tokens\\https_bank.example\\remote_token", "file token");
    var fileKey = Remote.streamKey(Remote.channelFrame(identifier, setup, Remote.bytes("file token")));
    var second = plugin.mekProcessRemoteMekMessage(b64Identifier, 42, b64Setup, "", "remote_token",
                                                   frameText(fileKey, 0x11AA44, 0x8844CC), "{100,40}", "{16,8}");
    checkCodes(second, 0, 0, "remote session with a token file");
    var seen = shot();
    checkPixels(seen, framePixels(100, 40, 0x11AA44, 0x8844CC), "second frame");
    checkPixels(seen, [{what: "where the first frame was", x: 30, y: 40, colour: white}], "second frame");

    checkCodes(plugin.mekSubmitFrame(42, "{100,40}", frameText(fileKey, 0x202020, 0xE0E0E0)), 0, 0, "later frame");
    checkPixels(shot(), framePixels(100, 40, 0x202020, 0xE0E0E0), "later frame");
    checkCodes(plugin.mekRepaintImage(), 0, 0, "repaint of the later frame");
});

checkCodes(plugin.mekProcessRemoteMekMessage(b64Identifier, 43, b64Setup, "", "no_such_token",
                                             frameText(key, 0, 0), "{30,40}", "{16,8}"), 20, 34,
           "a token file that is not there");

// A captcha: the text the user typed is submitted and answered back as "<image id>:<input>".
checkCodes(plugin.mekCreateStdImage(3, 77, "{10,10}", "{200,60}", 0x203040, "{40,40}", 0x1080F0, 0, 0xFFEE00, 4,
                                    "", "", 0, ""), 0, 0, "captcha");
var refused = plugin.mekSubmitButton("");
checkEqual(refused.pluginRetCode, 12, "a captcha without text");
checkEqual(refused.fnRetCode, undefined, "a captcha without text calls nothing");
checkCodes(plugin.mekSubmitButton("5150"), 0, 0, "mekSubmitButton");
var response = plugin.mekProcessSubmitAndGetResponse();
checkCodes(response, 0, 0, "mekProcessSubmitAndGetResponse");
checkEqual(response.ClientInput, Remote.base64(Remote.bytes("77:5150")) + "\n", "ClientInput");
checkCodes(plugin.mekClearButton(), 0, 0, "mekClearButton");
checkEqual(plugin.mekProcessSubmitAndGetResponse().ClientInput, Remote.base64(Remote.bytes("77:")) + "\n",
           "ClientInput after clearing");
checkCodes(plugin.mekCancelButton(), 0, 0, "mekCancelButton");

checkCodes(plugin.mekCloseSession(), 0, 0, "mekCloseSession");
checkCodes(plugin.mekDeInit(), 0, 0, "mekDeInit");
host.removeFile(shotPath);
host.log("display remote ok");
