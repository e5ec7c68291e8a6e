// The events of a PIN pad as a page sees them: the simulated display signals
// when the PIN clicked on its pad reaches the length the page asked for, and
// when the page cancels a pad before submitting it; each reaches the page's
// display-events function on the page's thread as {"callback": 0}.
var imageColour = 0x203040, buttonColour = 0x1080F0, fontColour = 0xFFEE00;
var events = [];
check(plugin.setDisplayEventsCallback(function (event) {
  events.push({callback: event.callback, thread: host.threadId});
}), "setDisplayEventsCallback");
check(plugin.setMouseDownCallback(function (event) {
  plugin.mekMouseDown("{" + event.XCode + "," + event.YCode + "}");
}), "setMouseDownCallback");
check(plugin.setMouseUpCallback(function (event) {
  plugin.mekMouseUp("{" + event.XCode + "," + event.YCode + "}");
}), "setMouseUpCallback");

checkCodes(plugin.mekInit(1, "F04F525645584F415448000000000001"), 0, 0, "mekInit");
checkCodes(plugin.mekEstablishSession(), 0, 0, "mekEstablishSession");

// A pad of kind 1 for a PIN of four digits (CaptchaLen), with a 2 x 2 logo.
function showPad(imageId) {
  checkCodes(plugin.mekCreateStdImage(1, imageId, "{10,10}", "{200,180}", imageColour, "{40,30}", buttonColour, 0,
                                      fontColour, 4, "{2,2}", "/wAAAP8AAAD/////", 0, ""),
             0, 0, "mekCreateStdImage " + imageId);
}
// The centre of a digit's button: 40 x 30 buttons 4 apart from 14,16.
function clickDigit(digit) {
  var index = digit === 0 ? 10 : digit - 1;
  host.click(plugin, 14 + (index % 3) * 44 + 20, 16 + Math.floor(index / 3) * 34 + 15);
  host.pump(30);
}
function pumpUntil(count) {
  for (var waited = 0; events.length < count && waited < 3000; waited += 20) host.pump(20);
  host.pump(100);
}
function checkEvents(count, what) {
  checkEqual(events.length, count, what + ": events");
  for (var i = 0; i < events.length; ++i) {
    checkEqual(events[i].callback, 0, what + ": event " + i + " callback");
    checkEqual(events[i].thread, host.threadId, what + ": event " + i + " on the page's thread");
  }
}

showPad(77);
clickDigit(4);
clickDigit(7);
clickDigit(1);
pumpUntil(1);
checkEvents(0, "three digits of four");
clickDigit(0);
pumpUntil(1);
checkEvents(1, "the fourth digit");
checkCodes(plugin.mekSubmitButton(""), 0, 0, "mekSubmitButton");
var response = plugin.mekProcessSubmitAndGetResponse();
checkCodes(response, 0, 0, "mekProcessSubmitAndGetResponse");
checkEqual(response.ClientInput, "Nzc6NDcxMA==\n", "ClientInput (77:4710)");
// Submitted: taking it away is no cancel.
checkCodes(plugin.mekCancelButton(), 0, 0, "mekCancelButton after the submission");
pumpUntil(2);
checkEvents(1, "the submitted pad taken away");

showPad(78);
clickDigit(2);
checkCodes(plugin.mekCancelButton(), 0, 0, "mekCancelButton");
pumpUntil(2);
checkEvents(2, "the pad cancelled");

checkCodes(plugin.mekCloseSession(), 0, 0, "mekCloseSession");
checkCodes(plugin.mekDeInit(), 0, 0, "mekDeInit");
host.log("display pad events ok");
