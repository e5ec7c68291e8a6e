// Script text as the control reads it: 8-bit text in the ANSI code page, as
// the platform converts it without look-alikes, up to the first zero.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/Owners.h"
#include "script/AnsiText.h"

namespace {

using OrvexWebAPI::BstrToAnsi;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::WideToAnsi;

std::string PlatformConversion(const std::wstring& text) {
    const std::wstring upToZero = text.substr(0, text.find(L'\0'));
    if (upToZero.empty()) return std::string();
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int wide = static_cast<int>(upToZero.size());
    const int needed = WideCharToMultiByte(CP_ACP, flags, upToZero.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, flags, upToZero.data(), wide, &out[0], needed, nullptr, nullptr);
    return out;
}

std::wstring EveryAsciiCharacter() {
    std::wstring text;
    for (wchar_t c = 1; c < 0x80; ++c) text += c;
    return text;
}

TEST(AnsiText, EveryTextConvertsAsThePlatformConvertsIt) {
    const std::wstring base64(600000, L'Q');
    const struct {
        const char* label;
        std::wstring text;
    } cases[] = {
        {"empty", L""},
        {"base64", L"QUJD\nQUJD\n"},
        {"every ASCII character", EveryAsciiCharacter()},
        {"a long ASCII text", base64},
        {"a long ASCII text ending in a character beyond ASCII", base64 + L"\u00e9"},
        {"a character beyond ASCII first", L"\u00e9" + base64},
        {"Latin letters", L"caf\u00e9 na\u00efve"},
        {"a letter with a look-alike", L"\u0101"},
        {"the euro sign", L"A\u20acB"},
        {"an unpaired surrogate", std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b'}},
        {"a character no code page of Europe has", L"\u4e2d"},
        {"a zero inside", std::wstring(L"ab\0cd", 5)},
        {"a zero first", std::wstring(L"\0ab", 3)},
        {"DEL and the first unit beyond ASCII", L"\x7f\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(WideToAnsi(c.text.data(), c.text.size()), PlatformConversion(c.text));
        const UniqueBstr text(SysAllocStringLen(c.text.data(), static_cast<UINT>(c.text.size())));
        EXPECT_EQ(BstrToAnsi(text.get()), PlatformConversion(c.text));
    }
}

TEST(AnsiText, AsciiKeepsItsBytesAndNothingTurnsIntoALookAlike) {
    const std::wstring ascii = EveryAsciiCharacter();
    const std::string bytes = WideToAnsi(ascii.data(), ascii.size());
    ASSERT_EQ(bytes.size(), ascii.size());
    for (size_t i = 0; i < ascii.size(); ++i) EXPECT_EQ(static_cast<unsigned char>(bytes[i]), ascii[i]) << i;
    EXPECT_NE(WideToAnsi(L"\u0101", 1), "a");
    EXPECT_EQ(BstrToAnsi(nullptr), "");
}

}  // namespace
