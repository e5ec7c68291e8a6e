// host.writeFile and host.readFile while another handle holds the file open
// (another run of the host, an editor): the host shares reading and writing
// as the platform's own file functions do, so only a holder that lets nobody
// write keeps it from writing.
var folder = host.env("TEMP") + "\\zorhost-sharing-" + new Date().getTime();
var file = folder + "\\held.txt";
var holders = [
    { access: "read", sharing: "read+write", writable: true },
    { access: "write", sharing: "read+write", writable: true },
    { access: "read", sharing: "read", writable: false }
];
host.makeDirectory(folder);
try {
    for (var i = 0; i < holders.length; ++i) {
        var holder = holders[i];
        var what = "held for " + holder.access + ", sharing " + holder.sharing;
        var text = "text " + i;
        host.writeFile(file, "before");
        plugin.holdFile(file, holder.access, holder.sharing);
        try {
            if (holder.writable) {
                host.writeFile(file, text);
            } else {
                checkThrows(function () { host.writeFile(file, text); },
                            "host.writeFile: cannot create " + file + " (0x00000020)", what + ": writing");
            }
            checkEqual(host.readFile(file), holder.writable ? text : "before", what + ": reading");
        } finally {
            plugin.releaseFiles();
        }
    }
} finally {
    host.removeFile(file);
    host.removeDirectory(folder);
}
host.log("sharing ok");
