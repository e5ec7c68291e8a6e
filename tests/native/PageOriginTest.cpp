#include "PageOrigin.h"

#include <gtest/gtest.h>

namespace {

TEST(PageOrigin, SchemeHostAndPort) {
    const struct {
        const char* url;
        const char* origin;
    } cases[] = {
        {"https://bank.example/login?step=1#top", "https://bank.example"},
        {"http://localhost:8080/display.html", "http://localhost:8080"},
        {"HTTPS://Bank.Example:8443", "https://bank.example:8443"},
        {"http://[::1]:9000/x", "http://[::1]:9000"},
        {"https://bank.example?q=/path", "https://bank.example"},
        {"https://bank.example#/a", "https://bank.example"},
        // What a user reads must not be chosen by what precedes an "@".
        {"https://user:secret@bank.example/", "https://bank.example"},
        {"https://evil.example\\@bank.example/", "https://evil.example"},
    };
    for (const auto& c : cases) EXPECT_EQ(PageOrigin(c.url), c.origin) << c.url;
}

TEST(PageOrigin, NoneWithoutAnAuthority) {
    for (const char* url : {"", "bank.example", "://bank.example/", "https://", "https:///path", "https://user@/"})
        EXPECT_EQ(PageOrigin(url), "") << url;
}

}  // namespace
