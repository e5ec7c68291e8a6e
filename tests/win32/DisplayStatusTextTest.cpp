// Status texts as script gets them: in the ANSI code page, at most 127
// bytes, never cut inside a character.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "display/StatusText.h"

using OrvexWebAPI::StatusTextInAnsi;

namespace {

TEST(DisplayStatusText, CutOnACharacterBoundaryAt127Bytes) {
    ASSERT_EQ(GetACP(), 1252u) << "the cases assume a single-byte code page";
    const std::wstring a127(127, L'a');
    // U+1F600 is a surrogate pair, one character outside the code page; the
    // platform turns it into one or more "?" and it goes whole or not at all.
    const std::wstring pair = L"\U0001F600";
    char converted[8] = {};
    const int pairBytes =
        WideCharToMultiByte(CP_ACP, 0, pair.c_str(), 2, converted, sizeof converted, nullptr, nullptr);
    ASSERT_GT(pairBytes, 0);
    const std::wstring fitting(127 - pairBytes, L'a');
    const struct {
        const char* name;
        std::wstring text;
        std::string expected;
    } cases[] = {
        {"short", L"Success", "Success"},
        {"empty", L"", ""},
        {"exactly 127", a127, std::string(127, 'a')},
        {"one more", a127 + L"b", std::string(127, 'a')},
        {"a character of the code page", L"width \u00D7 height", "width \xD7 height"},
        {"a pair that fits whole", fitting + pair, std::string(127 - pairBytes, 'a') + converted},
        {"a pair one byte beyond the bound", L"a" + fitting + pair, std::string(128 - pairBytes, 'a')},
        {"a lone high surrogate", L"x\xD800y", "x?y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusTextInAnsi(c.text.c_str()), c.expected);
    }
}

}  // namespace
