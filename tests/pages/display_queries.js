// What the simulated display answers about itself and a raw exchange, from
// page script: its version, the text of a status, and data sent through the
// session and handed back.
var version = plugin.mekGetVersion("version");
checkCodes(version, 0, 0, "mekGetVersion");
check(typeof version.version === "number" && version.version !== 0, "mekGetVersion version");
checkEqual(plugin.mekGetVersion(""), null, "mekGetVersion without a text");

var known = plugin.mekStatusToString(4);
checkCodes(known, 0, 0, "mekStatusToString(4)");
checkEqual(known.status, "Unknown session: it was never opened or has been closed", "the text of status 4");
checkEqual(plugin.mekStatusToString(0).status, "Success", "the text of status 0");

checkCodes(plugin.mekInit(1, "F04F525645584F415448000000000001"), 0, 0, "mekInit");
checkCodes(plugin.mekEstablishSession(), 0, 0, "mekEstablishSession");
// Data type 1 comes back as it went: the bytes 1, 2, 3.
var echo = plugin.mekSendRecv(1, "AQID", 64, 0);
checkCodes(echo, 0, 0, "mekSendRecv");
checkEqual(echo.b64MekData, "AQID\n", "mekSendRecv b64MekData");
checkCodes(plugin.mekCloseSession(), 0, 0, "mekCloseSession");
checkCodes(plugin.mekDeInit(), 0, 0, "mekDeInit");
host.log("display queries ok");
