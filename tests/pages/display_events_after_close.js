// A closed session signals nothing: of ten records 100 ms apart
// (ZORSIM_DISPLAY_EVENTS), none reaches the page once mekCloseSession has
// answered and the events posted before it have been taken.
var seen = 0;
check(plugin.setDisplayEventsCallback(function () { ++seen; }), "setDisplayEventsCallback");
checkCodes(plugin.mekInit(1, "F04F525645584F415448000000000001"), 0, 0, "mekInit");
checkCodes(plugin.mekEstablishSession(), 0, 0, "mekEstablishSession");
// The control delivers display events once an image is up.
checkCodes(plugin.mekCreateStdImage(1, 5, "{10,10}", "{200,180}", 0x203040, "{40,30}", 0x1080F0, 0, 0xFFEE00, 0,
                                    "{0,0}", "", 0, ""), 0, 0, "mekCreateStdImage");
for (var waited = 0; seen === 0 && waited < 3000; waited += 10) host.pump(10);
checkEqual(seen, 1, "the first event");
checkCodes(plugin.mekCloseSession(), 0, 0, "mekCloseSession");
host.pump(50);
var atClose = seen;
host.pump(600);
checkEqual(seen, atClose, "events after the close");
checkCodes(plugin.mekDeInit(), 0, 0, "mekDeInit");
host.log("display events after close ok");
