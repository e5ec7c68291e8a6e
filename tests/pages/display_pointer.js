// Pointer input on a PIN pad: clicks injected into the system's input at the
// screen positions of buttons pass the control's mouse hook, reach the
// page's mouse-down and mouse-up functions on the page's thread with client
// coordinates, are handed to the library, and count as releases.
var imageColour = 0x203040, buttonColour = 0x1080F0, fontColour = 0xFFEE00;

checkCodes(plugin.mekInit(1, "F04F525645584F415448000000000001"), 0, 0, "mekInit");
checkCodes(plugin.mekEstablishSession(), 0, 0, "mekEstablishSession");
checkCodes(plugin.mekCreateStdImage(1, 77, "{10,10}", "{200,180}", imageColour, "{40,30}", buttonColour, 0,
                                    fontColour, 0, "{2,2}", "/wAAAP8AAAD/////", 0, ""),
           0, 0, "mekCreateStdImage");

var pageThread = host.threadId;
var presses = [];
function recorder(kind, method) {
  return function (event) {
    var point = "{" + event.XCode + "," + event.YCode + "}";
    var answer = plugin[method](point);
    presses.push({kind: kind, x: event.XCode, y: event.YCode, thread: host.threadId,
                  plugin: answer.pluginRetCode, fn: answer.fnRetCode});
  };
}
checkEqual(plugin.setMouseDownCallback(recorder("down", "mekMouseDown")), true, "setMouseDownCallback");
checkEqual(plugin.setMouseUpCallback(recorder("up", "mekMouseUp")), true, "setMouseUpCallback");

function click(x, y) {
  host.click(plugin, x, y);
  host.pump(30);
}
function checkPresses(expected, what) {
  checkEqual(presses.length, expected.length, what + ": calls");
  for (var i = 0; i < expected.length && i < presses.length; ++i) {
    var seen = presses[i], want = expected[i], name = what + " #" + i + " ";
    checkEqual(seen.kind, want.kind, name + "kind");
    checkEqual(seen.x, want.x, name + "XCode");
    checkEqual(seen.y, want.y, name + "YCode");
    checkEqual(seen.thread, pageThread, name + "on the page's thread");
    checkEqual(seen.plugin, 0, name + "pluginRetCode of the library call");
    checkEqual(seen.fn, 0, name + "fnRetCode of the library call");
  }
  presses = [];
}

// The centre of a digit's button (kind 1: 1 to 9 in reading order, 0 alone
// in the middle of the fourth row; 40 x 30 buttons 4 apart from 14,16).
function centre(digit) {
  var index = digit === 0 ? 10 : digit - 1;
  return {x: 14 + (index % 3) * 44 + 20, y: 16 + Math.floor(index / 3) * 34 + 15};
}

// The repeated 7 is the second click of a double click on the same point.
var pin = [4, 7, 7, 0], expected = [];
for (var i = 0; i < pin.length; ++i) {
  var at = centre(pin[i]);
  click(at.x, at.y);
  expected.push({kind: "down", x: at.x, y: at.y}, {kind: "up", x: at.x, y: at.y});
}
checkPresses(expected, "PIN 4770");
checkEqual(plugin.mekGetButtonUpCount().ButtonUpCount, 4, "ButtonUpCount after the PIN");

// Inside the control's window, outside the image's width and height.
var outside = [{x: 200, y: 50}, {x: 250, y: 100}, {x: 50, y: 180}, {x: 300, y: 230}];
for (var j = 0; j < outside.length; ++j) click(outside[j].x, outside[j].y);
checkPresses([], "outside the image");
checkEqual(plugin.mekGetButtonUpCount().ButtonUpCount, 4, "ButtonUpCount after clicks outside");

// The last point inside the image.
click(199, 179);
checkPresses([{kind: "down", x: 199, y: 179}, {kind: "up", x: 199, y: 179}], "corner of the image");
checkEqual(plugin.mekGetButtonUpCount().ButtonUpCount, 5, "ButtonUpCount after the corner");

checkCodes(plugin.mekCloseSession(), 0, 0, "mekCloseSession");
checkEqual(plugin.mekGetButtonUpCount().ButtonUpCount, 0, "ButtonUpCount after the session");
var at1 = centre(1);
click(at1.x, at1.y);
checkPresses([], "after the session");
checkCodes(plugin.mekDeInit(), 0, 0, "mekDeInit");
host.log("display pointer ok");
