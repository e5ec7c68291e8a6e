// The built control is the named item "plugin"; more come from createControl.
checkEqual(plugin.getVersion(), "5.0.5", "plugin.getVersion()");
checkEqual(host.url, null, "host.url without --url");

var second = host.createControl();
checkEqual(second.getVersion(), "5.0.5", "a second control's getVersion()");
checkEqual(host.releaseControl(second), true, "releasing the second control");
checkEqual(host.releaseControl(second), false, "releasing it again");
second = null;
checkThrows(function () { host.releaseControl(42); }, "host.releaseControl: the argument must be a control", "releasing a number");
host.log("plugin ok");
