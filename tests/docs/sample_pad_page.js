// The sample's PIN pad against the simulated display: shown with the id
// asked for, drawn in the control's window, taken away with the session,
// and the display's initialisation given back. When the device refuses the
// session's events (ZOR_EVENTS_REFUSED), nothing is shown and nothing held.
var screenshotFile = host.env("TEMP") + "\\guide_sample_pad.png";
var padColour = 0x203040;
function colourInsidePad() {
    return new Shot(host.screenshot(plugin, screenshotFile)).at(205, 185);
}

var pointerKinds = [];
var pad = ZorSample.showPinPad(plugin, 7, function (kind) { pointerKinds.push(kind); });
if (host.env("ZOR_EVENTS_REFUSED") === null) {
    checkEqual(pad, 7, "the pad's image id");
    checkEqual(hex(colourInsidePad()), hex(padColour), "the pad drawn");
    ZorSample.closePinPad(plugin);
    check(colourInsidePad() != padColour, "the pad taken away");
} else {
    checkEqual(pad, null, "no pad without events");
    check(colourInsidePad() != padColour, "nothing drawn");
}
checkEqual(plugin.mekDeInit(), null, "nothing left to give back");
checkEqual(pointerKinds.length, 0, "no pointer input without a pointer");
host.log("sample pad ok");
