// Listing and deleting the token files of the page's own origin.
TokenPage.run(function () {
    var folder = "ZOR_tokens\\https_bank.example\\";
    checkEqual(describeTokens(plugin.tavEnumerateTokensDomainBinding()), "0 0 []", "an origin that stored nothing");

    TokenPage.place(folder + "alpha", "first token");
    TokenPage.place(folder + "Beta", "second token");
    TokenPage.place("ZOR_tokens\\unbound", "unbound token");
    TokenPage.place("ZOR_tokens\\https_other.example\\gamma", "other origin's token");
    checkEqual(describeTokens(plugin.tavEnumerateTokensDomainBinding()), "0 0 [Beta,alpha]", "the origin's files");

    checkEqual(describeTokens(plugin.tavDeleteTokenDomainBinding("alpha")), "0 0", "deleting alpha");
    checkEqual(TokenPage.read(folder + "alpha"), null, "alpha is gone");
    checkEqual(describeTokens(plugin.tavDeleteTokenDomainBinding("alpha")), "20 0", "deleting alpha again");
    checkEqual(describeTokens(plugin.tavDeleteTokenDomainBinding("beta")), "20 0", "a name in other letter case");
    checkEqual(describeTokens(plugin.tavDeleteTokenDomainBinding("unbound")), "20 0", "an unbound token's name");
    checkEqual(describeTokens(plugin.tavDeleteTokenDomainBinding("gamma")), "20 0", "another origin's name");
    checkEqual(describeTokens(plugin.tavDeleteTokenDomainBinding("..\\unbound")), "20 0", "a name with a path");
    checkEqual(describeTokens(plugin.tavDeleteTokenDomainBinding("")), "13 0", "an empty name");

    checkEqual(describeTokens(plugin.tavEnumerateTokensDomainBinding()), "0 0 [Beta]", "what is left");
    checkEqual(TokenPage.read(folder + "Beta"), "second token", "Beta is unchanged");
    checkEqual(TokenPage.read("ZOR_tokens\\unbound"), "unbound token", "the unbound token is unchanged");
    checkEqual(TokenPage.read("ZOR_tokens\\https_other.example\\gamma"), "other origin's token",
               "the other origin's token is unchanged");
});
host.log("token methods ok");
