// --include files run in order before the page, in one global scope.
checkEqual(includedOrder, "partpart", "both includes ran, in order");
checkEqual(includedDouble(21), 42, "a function from the include");
checkEqual(typeof checkEqual, "function", "check.js is included");
host.log("include ok");
