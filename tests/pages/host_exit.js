// host.exit ends the run at once with its status, even from inside a try;
// the first status asked for stands.
host.log("before");
try {
    host.exit(7);
} finally {
    host.log("finally runs");
    host.exit(9);
}
host.log("after");
