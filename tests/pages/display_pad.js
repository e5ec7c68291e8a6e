// A PIN pad with a logo drawn by the simulated display into the control's
// window, seen in a PNG of that window: the logo's pixels, the buttons'
// colour, the digits' colour inside a button; drawn again after the page
// repaints it; gone with the session.
var imageColour = 0x203040, buttonColour = 0x1080F0, fontColour = 0xFFEE00;
var shotPath = host.env("TEMP") + "\\zor_display_pad.png";

checkCodes(plugin.mekInit(1, "F04F525645584F415448000000000001"), 0, 0, "mekInit");
checkCodes(plugin.mekEstablishSession(), 0, 0, "mekEstablishSession");

// A 2 x 2 logo: red, green, blue, white.
var logo = "/wAAAP8AAAD/////";
var pad = plugin.mekCreateStdImage(1, 77, "{10,10}", "{200,180}", imageColour, "{40,30}", buttonColour, 0,
                                   fontColour, 0, "{2,2}", logo, 0, "");
checkCodes(pad, 0, 0, "mekCreateStdImage");
checkEqual(pad.ImageId, 77, "ImageId");

// Buttons start 4 below the logo and 4 from the image's left, 40 x 30, 4 apart:
// "1" at the top left, "8" in the third row's middle, "0" alone in the fourth.
var left = 14, top = 16;
function cell(column, row) { return {x: left + column * 44, y: top + row * 34}; }
var one = cell(0, 0), eight = cell(1, 2), zero = cell(1, 3);
var padPixels = [
  {what: "logo red", x: 10, y: 10, colour: 0xFF0000},
  {what: "logo green", x: 11, y: 10, colour: 0x00FF00},
  {what: "logo blue", x: 10, y: 11, colour: 0x0000FF},
  {what: "logo white", x: 11, y: 11, colour: 0xFFFFFF},
  {what: "image beside the logo", x: 40, y: 11, colour: imageColour},
  {what: "corner of button 1", x: one.x + 1, y: one.y + 1, colour: buttonColour},
  {what: "middle segment of 8", x: eight.x + 20, y: eight.y + 15, colour: fontColour},
  {what: "middle of 0", x: zero.x + 20, y: zero.y + 15, colour: buttonColour},
  {what: "between buttons", x: one.x + 42, y: one.y + 15, colour: imageColour},
  {what: "below the image", x: 100, y: 200, colour: 0xFFFFFF}
];
var shot = new Shot(host.screenshot(plugin, shotPath));
checkEqual(shot.width, 320, "screenshot width");
checkEqual(shot.height, 240, "screenshot height");
checkPixels(shot, padPixels, "pad");

checkCodes(plugin.mekRepaintImage(), 0, 0, "mekRepaintImage");
host.pump(50);
checkPixels(new Shot(host.screenshot(plugin, shotPath)), padPixels, "pad after repaint");

checkCodes(plugin.mekCloseSession(), 0, 0, "mekCloseSession");
host.pump(50);
checkPixels(new Shot(host.screenshot(plugin, shotPath)), [{what: "where the logo was", x: 10, y: 10, colour: 0xFFFFFF}],
            "after close");
checkCodes(plugin.mekRepaintImage(), 0, 34, "mekRepaintImage after close");
checkCodes(plugin.mekDeInit(), 0, 0, "mekDeInit");
checkEqual(plugin.mekDeInit(), null, "second mekDeInit");
host.removeFile(shotPath);
host.log("display pad ok");
