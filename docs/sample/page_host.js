// The sample page under the page host (scripts/run-sample), which offers
// the control as `plugin` and its own services as `host`: what index.html
// shows, written to the output instead.
function zorSampleWrite(line) {
    host.log(line);
}

runSample(plugin);
closeSample(plugin);
