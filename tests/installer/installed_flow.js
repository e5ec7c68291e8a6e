// Run with --registered in a prefix where the packages are installed: the
// control comes from its registered class and finds the agent through the
// install-folder setting the package wrote. ZOR_INSTALLED_DEVICES says
// whether the simulated devices' package is installed too; with it, the
// updater's run comes from the command it installs, as a page author records
// it (ZOR_UPDATER_RUN says whether that was done yet).
var kOathApplet = "F04F525645584F415448000000000001";
var devices = host.env("ZOR_INSTALLED_DEVICES") == "1";
var updaterRun = host.env("ZOR_UPDATER_RUN") == "1";

checkEqual(plugin.getVersion(), host.env("ZOR_PRODUCT_VERSION"), "getVersion of the installed control");
if (!devices) {
    AgentPage.run(function () {
        checkCodes(plugin.tavInit(), 10, 10, "tavInit without the agent library");
    });
} else if (!updaterRun) {
    checkCodes(plugin.tavInit(), 17, 10, "tavInit on a machine where the updater never ran");
} else {
    checkCodes(plugin.tavInit(), 0, 0, "tavInit");
    var version = plugin.tavGetVersion();
    checkCodes(version, 0, 0, "tavGetVersion");
    checkEqual(version.version & 0xFF, 3, "the agent's generation");
    checkCodes(plugin.tavInstall(kOathApplet, ""), 0, 0, "the OATH applet from the package in the install folder");
    checkCodes(plugin.tavUninstall(kOathApplet), 0, 0, "the OATH applet removed again");
    checkCodes(plugin.tavDeInit(), 0, 0, "tavDeInit");
}
host.log("installed flow ok");
