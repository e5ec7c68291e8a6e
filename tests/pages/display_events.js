// Display events from the simulated display's own thread (ZORSIM_DISPLAY_EVENTS
// fires them after the session's event registration) reach the page's
// function on the page's thread as {"callback": 0}, once each; records that
// are not an input event post nothing.
var expected = parseInt(host.env("ZOR_EXPECTED_DISPLAY_EVENTS"), 10);
var seen = [];
check(plugin.setDisplayEventsCallback(function (event) {
  seen.push({callback: event.callback, thread: host.threadId});
}), "setDisplayEventsCallback");

checkCodes(plugin.mekInit(1, "F04F525645584F415448000000000001"), 0, 0, "mekInit");
checkCodes(plugin.mekEstablishSession(), 0, 0, "mekEstablishSession");
checkCodes(plugin.mekCreateStdImage(1, 5, "{10,10}", "{200,180}", 0x203040, "{40,30}", 0x1080F0, 0, 0xFFEE00, 0,
                                    "{0,0}", "", 0, ""), 0, 0, "mekCreateStdImage");

// Three records 100 ms apart, the first 100 ms after the registration.
host.pump(1500);
checkEqual(seen.length, expected, "events delivered");
for (var i = 0; i < seen.length; ++i) {
  checkEqual(seen[i].callback, 0, "event " + i + " callback");
  checkEqual(seen[i].thread, host.threadId, "event " + i + " on the page's thread");
}

checkCodes(plugin.mekCloseSession(), 0, 0, "mekCloseSession");
checkCodes(plugin.mekDeInit(), 0, 0, "mekDeInit");
host.log("display events ok");
