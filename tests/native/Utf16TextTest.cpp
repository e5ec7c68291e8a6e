/*
 * Checks the conversion between UTF-16 and UTF-8 in both directions. Lengths are passed along, so
 * a zero inside the text is kept. Input that is not valid does not fail; it turns into U+FFFD.
 */
#include "Utf16Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ToUtf8(const std::u16string& text) { return Utf16ToUtf8(text.data(), text.size()); }

TEST(Utf16Text, BothWays) {
    const struct {
        std::u16string wide;
        std::string narrow;
    } cases[] = {
        {u"", ""},
        {u"plain", "plain"},
        {u"gr\u00FC\u00DFe \u20AC",
         "gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf8(c.wide), c.narrow);
        EXPECT_EQ(Utf8ToUtf16(c.narrow), c.wide);
    }
}

// In the last case the first high surrogate stands alone, while the second pairs with the low one
// behind it and still gives its character.
TEST(Utf16Text, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(ToUtf8(std::u16string{u'a', char16_t(0xD83D)}), "a" + replacement);
    EXPECT_EQ(ToUtf8(std::u16string{char16_t(0xDE00), u'b'}), replacement + "b");
    EXPECT_EQ(ToUtf8(std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}),
              replacement + "\xF0\x9F\x98\x80");
}

// A broken sequence gives one replacement as a whole, not one for each byte: F4 90 80 80, which
// lies beyond U+10FFFF, becomes a single U+FFFD. The "a" after a truncated sequence is not
// swallowed.
TEST(Utf16Text, BrokenUtf8BecomesReplacementCharacters) {
    const std::u16string r(1, char16_t(0xFFFD));
    const struct {
        std::string narrow;
        std::u16string wide;
    } cases[] = {
        {"\xFF"
         "a",
         r + u"a"},
        {"\xC3", r},
        {"\xE2\x82"
         "a",
         r + u"a"},
        // Overlong forms and encoded surrogates are no characters.
        {"\xC0\xAF", r},
        {"\xED\xA0\x80", r},
        {"\xF4\x90\x80\x80", r},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.narrow), c.wide) << c.narrow;
}

}  // namespace
