// Siting, seen from the probe control: safety options first, then the client
// site, then in-place activation into a child of the host window.
var url = host.url;
var expectedUrl = url === null ? null : "http://example.com/dir/page.html?q=1";
var controls = [plugin, host.createControl()];
for (var i = 0; i < controls.length; ++i) {
    var c = controls[i];
    checkEqual(c.getVersion(), "probe", "control " + i + " is the probe");
    checkEqual(c.trail(), "safety:3,site,activate", "control " + i + " siting order");
    checkEqual(c.siteUrl(), expectedUrl, "control " + i + " container moniker");
    checkEqual(c.inPlaceWindow(), true, "control " + i + " window inside the host window");
}
var last = controls[1];
checkEqual(host.releaseControl(last), true, "releasing the second control");
checkEqual(last.trail(), "safety:3,site,activate,close,unsite", "closed, then unsited");
checkEqual(last.inPlaceWindow(), false, "its window is gone");
checkEqual(host.releaseControl(host), false, "the host object is no control");
host.log("site ok");
