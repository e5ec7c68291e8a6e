// host.pump runs the message loop for the given time and returns.
function elapsed(ms) {
    var start = new Date().getTime();
    host.pump(ms);
    return new Date().getTime() - start;
}
var cases = [
    { ms: 0, least: 0, most: 200 },
    { ms: 250, least: 240, most: 2000 },
    { ms: -5, least: 0, most: 200 }
];
for (var i = 0; i < cases.length; ++i) {
    var took = elapsed(cases[i].ms);
    check(took >= cases[i].least && took <= cases[i].most,
          "pump(" + cases[i].ms + ") took " + took + " ms");
}
checkEqual(host.pump(), undefined, "pump() without a time");
checkThrows(function () { host.pump("soon"); }, "host.pump: ms must be a number", "pump with text");
host.log("pump ok");
