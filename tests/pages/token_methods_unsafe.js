// A page whose origin name is no single folder name (a file page's path, an
// IPv6 host's colons) lists nothing and deletes nothing, also where its
// folder would lead outside the token folder.
TokenPage.run(function () {
    TokenPage.place("updater\\update_optin_time", "1700000000");
    TokenPage.place("ZOR_tokens\\file_C_\\pages\\login.html\\token", "a token");
    TokenPage.place("ZOR_tokens\\token", "unbound token");
    checkEqual(describeTokens(plugin.tavEnumerateTokensDomainBinding()), "0 0 []", "the listing");
    var names = ["update_optin_time", "token", "login.html"];
    for (var i = 0; i < names.length; ++i)
        checkEqual(describeTokens(plugin.tavDeleteTokenDomainBinding(names[i])), "20 0", "deleting " + names[i]);
    checkEqual(TokenPage.read("updater\\update_optin_time"), "1700000000", "the updater's file stays");
    checkEqual(TokenPage.read("ZOR_tokens\\file_C_\\pages\\login.html\\token"), "a token", "the token stays");
    checkEqual(TokenPage.read("ZOR_tokens\\token"), "unbound token", "the unbound token stays");
});
host.log("token methods unsafe ok");
