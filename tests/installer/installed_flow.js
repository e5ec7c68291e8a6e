// Run with --registered in a prefix where the packages are installed: the
// control comes from its registered class and finds the agent through the
// install-folder setting the package wrote. ZOR_INSTALLED_DEVICES says
// whether the simulated devices' package is installed too.
var kOathApplet = "F04F525645584F415448000000000001";
var devices = host.env("ZOR_INSTALLED_DEVICES") == "1";

checkEqual(plugin.getVersion(), host.env("ZOR_PRODUCT_VERSION"), "getVersion of the installed control");
AgentPage.run(function () {
    if (!devices) {
        checkCodes(plugin.tavInit(), 10, 10, "tavInit without the agent library");
        return;
    }
    checkCodes(plugin.tavInit(), 0, 0, "tavInit");
    var version = plugin.tavGetVersion();
    checkCodes(version, 0, 0, "tavGetVersion");
    checkEqual(version.version & 0xFF, 3, "the agent's generation");
    checkCodes(plugin.tavInstall(kOathApplet, ""), 0, 0, "the OATH applet from the package in the install folder");
    checkCodes(plugin.tavUninstall(kOathApplet), 0, 0, "the OATH applet removed again");
    checkCodes(plugin.tavDeInit(), 0, 0, "tavDeInit");
});
host.log("installed flow ok");
