// Callbacks that lead back to a control: the control holds the script object
// and the script object holds the control. The host closes every control
// when the page is done; the controls must let go of their script objects
// then, or none of them is ever released and the module stays in use (the
// host warns). The case is named by ZOR_CALLBACK_CYCLE.
var cases = {
  self: function () {
    checkEqual(plugin.setMouseUpCallback(plugin), true, "the control in its own mouse-up slot");
  },
  closure: function () {
    var self = plugin;
    checkEqual(plugin.setMouseDownCallback(function () { return self.getVersion(); }), true,
               "a closure over the control in its mouse-down slot");
    checkEqual(plugin.setDisplayEventsCallback(function () { return plugin; }), true,
               "a function naming the control in its display-events slot");
  },
  pair: function () {
    var second = host.createControl();
    checkEqual(plugin.setDisplayEventsCallback(second), true, "the second control in the first's slot");
    checkEqual(second.setMouseUpCallback(plugin), true, "the first control in the second's slot");
  },
  // The page lets go of one of the two itself; the other follows at the end.
  pairReleasedEarly: function () {
    var second = host.createControl();
    checkEqual(plugin.setMouseUpCallback(function () { return second; }), true, "a closure over the second control");
    checkEqual(second.setMouseDownCallback(function () { return plugin; }), true, "a closure over the first control");
    checkEqual(host.releaseControl(second), true, "releasing the second control");
    checkEqual(plugin.getVersion(), "5.0.5", "the first control after the second was released");
  }
};
var which = host.env("ZOR_CALLBACK_CYCLE");
check(cases.hasOwnProperty(which), "a known case: " + which);
cases[which]();
host.log("callback cycle " + which + " ok");
