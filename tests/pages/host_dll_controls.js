// host.createControl(path): a control of the DLL the path names, sited as the
// page's own. A DLL is one DLL however its path is spelt, so the page may end
// with controls of both spellings alive and the host unloads it without a
// warning; the page's own DLL by its path gives one more of its own controls.
function windowsPath(variable) { return "Z:" + host.env(variable).replace(/\//g, "\\"); }
var probe = windowsPath("ZOR_PROBE_DLL");
var shot = host.env("TEMP") + "\\zor_dll_controls.png";

var first = host.createControl(probe);
checkEqual(first.getVersion(), "probe", "a control of the named DLL");
checkEqual(first.trail(), "safety:3,site,activate", "sited as the page's own control");
var second = host.createControl(probe.toUpperCase());
checkEqual(second.getVersion(), "probe", "the same DLL spelt in capitals");

var spare = host.createControl(probe);
checkEqual(host.releaseControl(spare), true, "releasing a control of the named DLL");
checkEqual(spare.trail(), "safety:3,site,activate,close,unsite", "closed, then unsited");
checkEqual(host.releaseControl(spare), false, "releasing it again");
spare = null;

var own = host.createControl(windowsPath("ZOR_CONTROL_DLL"));
checkEqual(own.getVersion(), "5.0.5", "the page's own DLL by its path");
checkEqual(host.screenshot(own, shot).indexOf("320 240 "), 0, "its window, found as the page's own control's");
host.removeFile(shot);
checkEqual(host.releaseControl(own), true, "releasing it");

checkThrows(function () { host.createControl(probe + ".missing"); }, "host.createControl: cannot load",
            "a DLL that is not there");
checkThrows(function () { host.createControl(""); }, "host.createControl: ", "an empty path");
host.log("dll controls ok");
