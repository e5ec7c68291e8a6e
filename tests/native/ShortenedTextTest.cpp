/*
 * Checks that long texts are cut to a byte limit and marked with an ellipsis and their full
 * length. The cut steps back to the start of a UTF-8 character, so "ab" and a three-byte sign with
 * limit 4 keep 2 bytes. The step back ends after three bytes: ten stray \x80 with limit 8 keep 5.
 */
#include "ShortenedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShortenedText, CutsBeforeACharacterAndNamesTheLength) {
    const struct {
        std::string text;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"getVersion", 10, "getVersion"},
        {"getVersion", 9, "getVersio\xE2\x80\xA6 (10 bytes in all)"},
        {"", 0, ""},
        {"ab\xE2\x82\xAC", 4, "ab\xE2\x80\xA6 (5 bytes in all)"},
        {"ab\xE2\x82\xAC", 5, "ab\xE2\x82\xAC"},
        {"ab\xE2\x82\xAC"
         "c",
         5, "ab\xE2\x82\xAC\xE2\x80\xA6 (6 bytes in all)"},
        // Bytes that are no UTF-8 are cut where they are, not searched for a start.
        {std::string(10, '\x80'), 8, std::string(5, '\x80') + "\xE2\x80\xA6 (10 bytes in all)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Shortened(c.text, c.limit), c.expected) << c.text;
}

// Echoed names are limited to 64 bytes.
TEST(ShortenedText, ANameThePageChoseIsRepeatedShort) {
    EXPECT_EQ(EchoedName("tavGetOTP"), "tavGetOTP");
    EXPECT_EQ(EchoedName(std::string(2000000, 'm')), std::string(64, 'm') + "\xE2\x80\xA6 (2000000 bytes in all)");
}

}  // namespace
