// Display events from the session's establishment on, before any image
// (ZORSIM_DISPLAY_EVENTS fires them after the session's event registration),
// reach the page's function once each; a function that runs the message loop
// gets none inside its own call.
var depth = 0, deepest = 0, seen = 0;
check(plugin.setDisplayEventsCallback(function (event) {
  ++depth;
  if (depth > deepest) deepest = depth;
  ++seen;
  checkEqual(event.callback, 0, "event " + seen + " callback");
  host.pump(150);
  --depth;
}), "setDisplayEventsCallback");

checkCodes(plugin.mekInit(1, "F04F525645584F415448000000000001"), 0, 0, "mekInit");
checkCodes(plugin.mekEstablishSession(), 0, 0, "mekEstablishSession");

// Three records 100 ms apart, the first 100 ms after the registration; each
// call pumps longer than that.
host.pump(1500);
checkEqual(seen, 3, "events delivered");
checkEqual(deepest, 1, "calls nested");

checkCodes(plugin.mekCloseSession(), 0, 0, "mekCloseSession");
checkCodes(plugin.mekDeInit(), 0, 0, "mekDeInit");
host.log("display events early ok");
