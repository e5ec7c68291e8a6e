// A page that does not parse: nothing of it runs.
host.log("never");
var = 1;
