// The page origin's token files (the driver's --url names the origin):
// ZOR_BENCH_STEP "place" writes ZOR_BENCH_TOKENS of them where the control
// lists them, "remove" takes them away again, "measure" times reading every
// name of tokenFileNames and reports it per name as ZOR_BENCH_SIDE.
var count = Bench.size("TOKENS");
var folder = Bench.webapiFolder() + "\\ZOR_tokens\\" + host.url.replace(/^(\w+):\/\/([^\/:]+).*$/, "$1_$2");

function name(i) { return "token-" + i; }

function readEveryName() {
    var result = plugin.tavEnumerateTokensDomainBinding();
    var names = result.tokenFileNames;
    var length = names.length;
    if (length !== count) throw new Error("tokenFileNames holds " + length + " names, not " + count);
    var last;
    for (var i = 0; i < length; ++i) last = names[i];
    return last;
}

var step = host.env("ZOR_BENCH_STEP");
if (step == "place") {
    host.makeDirectory(folder);
    for (var i = 0; i < count; ++i) host.writeFile(folder + "\\" + name(i), "token");
    readEveryName();
} else if (step == "remove") {
    for (var i = 0; i < count; ++i) host.removeFile(folder + "\\" + name(i));
    host.removeDirectory(folder);
} else {
    readEveryName();
    var listings = Bench.size("LISTINGS");
    var start = host.clock();
    for (var i = 0; i < listings; ++i) readEveryName();
    Bench.report("tokenFileNames", host.env("ZOR_BENCH_SIDE"), (host.clock() - start) / listings / count);
}
