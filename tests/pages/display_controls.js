// Two controls on one page and the process-wide display count: only the last
// initialisation given back deinitialises the library, a control that holds
// none gives none back, and a control released with an image up closes its
// session and gives back its own initialisation only.
var applet = "F04F525645584F415448000000000001";
var second = host.createControl();
var notInitialised = 2;

checkEqual(second.mekEstablishSession() === null, false, "the second control has a window");

checkCodes(plugin.mekInit(1, applet), 0, 0, "first mekInit");
checkCodes(second.mekInit(1, applet), 0, 0, "second mekInit");
checkCodes(plugin.mekDeInit(), 0, 0, "first mekDeInit counts down");
checkCodes(plugin.mekEstablishSession(), 0, 0, "the library is still initialised");
checkCodes(plugin.mekCloseSession(), 0, 0, "close");
checkEqual(plugin.mekDeInit(), null, "a control that holds nothing gives nothing back");
checkCodes(second.mekDeInit(), 0, 0, "the last mekDeInit");
checkCodes(second.mekEstablishSession(), 0, notInitialised, "the library is deinitialised");

// The second control goes with an image up while the first holds an initialisation.
checkCodes(plugin.mekInit(1, applet), 0, 0, "mekInit again");
checkCodes(second.mekInit(1, applet), 0, 0, "second mekInit again");
checkCodes(second.mekEstablishSession(), 0, 0, "second session");
checkCodes(second.mekCreateStdImage(2, 9, "{0,0}", "{150,150}", 0, "{30,30}", 0xFFFFFF, 0, 0, 0, "", "", 0, ""), 0, 0,
           "second image");
check(host.releaseControl(second), "second control released");
second = null;
CollectGarbage();
checkCodes(plugin.mekEstablishSession(), 0, 0, "the release left the first control's initialisation");
checkCodes(plugin.mekCloseSession(), 0, 0, "close again");
checkCodes(plugin.mekDeInit(), 0, 0, "the first control's mekDeInit");
checkCodes(plugin.mekEstablishSession(), 0, notInitialised, "deinitialised by the last holder");
host.log("display controls ok");
