#include "control/NormaliseUrl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using OrvexWebAPI::NormaliseUrl;

std::string Normalised(std::string text) {
    NormaliseUrl(text);
    return text;
}

TEST(NormaliseUrl, OriginNamesOfPageAddresses) {
    const struct {
        const char* text;
        const char* origin;
    } cases[] = {
        {"https://bank.example/login?x=1", "https_bank.example"},
        {"https://bank.example:8443/login", "https_bank.example_8443"},
        {"http://bank.example", "http_bank.example"},
        {"http://bank.example/", "http_bank.example"},
        // The user part stays; its colon is the first after the scheme.
        {"http://user:pw@Example.COM:8080/a/b?c", "http_user_pw@Example.COM:8080"},
        // Empty host, then an absolute path: cut at the third slash.
        {"file:///C:/pages/login.html", "file_"},
        // Only the first colon inside the brackets goes; the port's stays.
        {"http://[::1]:8080/x", "http_[_:1]:8080"},
        {"https://[2001:db8::7]/", "https_[2001_db8::7]"},
        // Without "://" only the first colon changes.
        {"about:blank", "about_blank"},
        {"mailto:a@b.example?subject=x:y", "mailto_a@b.example?subject=x:y"},
        {"bank.example", "bank.example"},
        {"", ""},
        // A path before the scheme mark is kept: the cut only looks behind it.
        {"x/y://host/z", "x/y_host"},
        {"://", "_"},
        {":///", "_"},
        {"a://b://c/d", "a_b_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Normalised(c.text), c.origin);
    }
}

TEST(NormaliseUrl, TextWithNulBytesIsTakenWhole) {
    const std::string text("http://a\0b/c", 12);
    EXPECT_EQ(Normalised(text), std::string("http_a\0b", 8));
}

}  // namespace
