// An uncaught exception: reported as FILE:LINE:COLUMN: DESCRIPTION, exit 1.
host.log("before");
if (host.url === null)
    throw new Error("deliberate failure");
host.log("after");
