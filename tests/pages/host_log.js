// host.log: one line per call, arguments as text separated by one blank.
host.log("text", 42, -7, 2.5, true, false, null, undefined, {}, [1, 2]);
host.log();
host.log("");
host.log("a  b", "c");
host.log("grüße €");
host.log(plugin.getVersion());
