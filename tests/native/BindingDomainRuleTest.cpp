#include "control/BindingDomainRule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using OrvexWebAPI::MayBindDomain;

TEST(BindingDomainRule, APageMayNameItsOwnHostOrAParentDomainOfIt) {
    const struct {
        const char* page;
        const char* bindingDomain;
        bool allowed;
    } cases[] = {
        // Its own origin, however it is written.
        {"https://bank.example/login", "https://bank.example/other", true},
        {"https://bank.example/login", "https_bank.example", true},
        {"https://bank.example/login", "HTTPS://Bank.Example", true},
        {"https://bank.example:8443/login", "https://bank.example:8443", true},
        // Parent domains at a label boundary, with the page's scheme and port.
        {"https://login.bank.example/login", "https://bank.example", true},
        {"https://login.bank.example/login", "https://bank.example/path?q=1", true},
        {"https://login.bank.example/login", "https_bank.example", true},
        {"https://a.login.bank.example/", "https://login.bank.example", true},
        {"https://a.login.bank.example/", "https://bank.example", true},
        {"https://login.bank.example:8443/", "https://bank.example:8443/", true},
        {"http://login.bank.example/", "http://bank.example", true},
        {"https://login.bank-1.example/", "https://bank-1.example", true},
        // A sibling, a child, or a host that only ends in the same letters.
        {"https://login.bank.example/", "https://pay.bank.example", false},
        {"https://bank.example/", "https://login.bank.example", false},
        {"https://evilbank.example/", "https://bank.example", false},
        // The case that was measured: another site's host as a prefix.
        {"https://bank.example.evil.com/login", "https://bank.example:8443/login", false},
        {"https://bank.example.evil.com/login", "https://bank.example", false},
        {"https://bank.example.evil.com/login", "https://evil.com", true},
        // Never a bare top-level label.
        {"https://bank.example/", "https://example", false},
        {"https://login.bank.com/", "https://com", false},
        {"https://login.bank.com/", "com", false},
        // Another scheme, or no scheme.
        {"https://login.bank.example/", "http://bank.example", false},
        {"http://login.bank.example/", "https://bank.example", false},
        {"https://login.bank.example/", "bank.example", false},
        {"https://login.bank.example/", "_bank.example", false},
        // Another port, or a port where the page has none, or none where it has one.
        {"https://bank.example:8443/", "https://bank.example", false},
        {"https://bank.example/", "https://bank.example:8443", false},
        {"https://login.bank.example:8443/", "https://bank.example", false},
        {"https://login.bank.example/", "https://bank.example:443", false},
        {"https://login.bank.example:8443/", "https://bank.example:9443", false},
        // IP addresses: only the same address.
        {"https://192.168.1.10/", "https://192.168.1.10", true},
        {"https://192.168.1.10/", "https://168.1.10", false},
        {"https://192.168.1.10/", "https://1.10", false},
        {"https://10.0.0.1.example/", "https://0.0.1.example", true},
        {"http://[::1]:8080/", "http://[::1]:8080", true},
        {"http://[2001:db8::7]/", "http://[db8::7]", false},
        // Hosts that are no domain names give no parent domains.
        {"https://x.bank_example.test/", "https://bank_example.test", false},
        {"https://login.bank.example./", "https://bank.example.", false},
        {"https://user@login.bank.example/", "https://bank.example", false},
        {"https://login..bank.example/", "https://bank.example", false},
        {"file:///C:/pages/login.html", "file_", true},
        {"about:blank", "https://blank", false},
        {"", "https://bank.example", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " -> " + c.bindingDomain);
        EXPECT_EQ(MayBindDomain(c.page, c.bindingDomain), c.allowed);
    }
}

}  // namespace
