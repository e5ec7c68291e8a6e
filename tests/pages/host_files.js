// File and environment helpers, on a folder of their own under TEMP.
var temp = host.env("TEMP");
check(temp !== null && temp.length > 0, "TEMP is set");
checkEqual(host.env("ZORHOST_SURELY_UNSET_VARIABLE"), null, "an unset variable");

var folder = temp + "\\zorhost-files-" + new Date().getTime();
var nested = folder + "\\a\\b";
var file = nested + "\\note.txt";
try {
    checkEqual(host.readFile(file), null, "reading a file that is not there");
    checkEqual(host.removeFile(file), false, "removing a file that is not there");
    checkThrows(function () { host.writeFile(file, "x"); }, "host.writeFile: cannot create", "writing into a missing folder");

    checkEqual(host.makeDirectory(nested), true, "making a folder with its parents");
    checkEqual(host.makeDirectory(nested), false, "making it again");

    var texts = ["", "one line", "two\nlines\r\n", "grüße € 𝄞", "=\"quoted\"\t;"];
    for (var i = 0; i < texts.length; ++i) {
        host.writeFile(file, texts[i]);
        checkEqual(host.readFile(file), texts[i], "text " + i + " read back");
    }
    host.writeFile(file, "replaced");
    checkEqual(host.readFile(file), "replaced", "writing replaces the file");

    checkThrows(function () { host.writeFile(file); }, "host.writeFile: text must be a string", "writeFile without text");
    checkThrows(function () { host.readFile(null); }, "host.readFile: path must be a string", "readFile(null)");
    checkThrows(function () { host.removeDirectory(nested); }, "host.removeDirectory: cannot remove folder", "removing a folder that is not empty");

    checkEqual(host.removeFile(file), true, "removing the file");
    checkEqual(host.readFile(file), null, "the file is gone");
} finally {
    host.removeFile(file);
    host.removeDirectory(nested);
    host.removeDirectory(folder + "\\a");
    host.removeDirectory(folder);
}
checkEqual(host.removeDirectory(folder), false, "removing a folder that is gone");
host.log("files ok");
