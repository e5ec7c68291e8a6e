/*
 * Checks which addresses IsSecureContextUrl accepts, using one table for each answer and a
 * separate test for a zero byte. An https address needs a host; an http address passes only when
 * its host is the machine itself: localhost, an address starting with 127, or [::1]. The rows do
 * not depend on each other, and each failure prints its address.
 */
#include "SecureContext.h"

#include <gtest/gtest.h>

namespace {

TEST(SecureContext, SecureAddresses) {
    for (const char* url : {
             "https://bank.example/login?x=1",
             "https://bank.example:8443/",
             "HTTPS://Bank.Example/",
             "https://user:pw@bank.example/",
             "https://[2001:db8::7]/",
             "http://localhost/",
             "http://localhost:8080/page.html",
             "http://LOCALHOST:8080/",
             "http://127.0.0.1:8000/a",
             "http://127.255.0.9/",
             "http://[::1]:8080/x",
             "http://localhost",
             "http://localhost?q",
             "http://localhost#f",
         })
        EXPECT_TRUE(IsSecureContextUrl(url)) << url;
}

TEST(SecureContext, AddressesThatAreNot) {
    for (const char* url : {
             "http://bank.example/",
             "http://localhost.evil.example/",
             "http://evil.example/localhost",
             "http://127.0.0.1.evil.example/",
             "http://127.0.0.1@evil.example/",
             "http://localhost@evil.example/",
             // The authority ends at a backslash, as browsers read it.
             "http://evil.example\\@localhost/",
             "http://128.0.0.1/",
             "http://127.0.0/",
             "http://127.0.0.1.1/",
             "http://127.0.0.256/",
             "http://127.00.0.1/",
             "http://0x7f.0.0.1/",
             "http://[::2]/",
             "http://[::1/",
             "http://[::1]x/",
             "https:///path",
             "https://user@/path",
             "https://:443/",
             "file:///C:/pages/login.html",
             "ftp://localhost/",
             "ws://localhost/",
             "javascript:alert(1)",
             "about:blank",
             "localhost",
             "",
             "https://bank.example/ x",
             "https://bank\n.example/",
         })
        EXPECT_FALSE(IsSecureContextUrl(url)) << url;
}

TEST(SecureContext, AnEmbeddedZeroIsRefused) {
    // The length of 26 keeps the zero and the ".evil" behind it; without it the string would end
    // at the zero and be an ordinary https address.
    EXPECT_FALSE(IsSecureContextUrl(std::string("https://bank.example\0.evil/", 26)));
}

}  // namespace
