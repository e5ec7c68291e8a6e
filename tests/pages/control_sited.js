// The control as a browser places it: sited (with or without a page address)
// and activated in place by the host before the page runs. Its methods
// answer, a second control comes and goes beside it, and the host can unload
// the module at the end (no lock, window class or hook left behind).
checkEqual(plugin.getVersion(), "5.0.5", "the sited control's getVersion()");
var second = host.createControl();
checkEqual(second.getVersion(), "5.0.5", "a second control's getVersion()");
var answer = second.tavDeInit();
checkEqual(answer.pluginRetCode, 0, "tavDeInit of the second control, pluginRetCode");
checkEqual(answer.fnRetCode, 0, "tavDeInit of the second control, fnRetCode");
checkEqual(host.releaseControl(second), true, "releasing the second control");
checkEqual(plugin.tavDeInit().pluginRetCode, 0, "the first control after the second went");
host.log("control sited ok");
