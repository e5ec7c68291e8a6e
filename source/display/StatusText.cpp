/*
 * Converts a wide text to the ANSI code page one character at a time, so the byte limit falls
 * between characters and not inside one.
 */
#include "display/StatusText.h"

#include <windows.h>

#include <cwchar>

namespace OrvexWebAPI {

namespace {

size_t CharacterUnits(const wchar_t* text) { return IS_HIGH_SURROGATE(text[0]) && IS_LOW_SURROGATE(text[1]) ? 2 : 1; }

}  // namespace

std::string StatusTextInAnsi(const wchar_t* text) {
    std::string converted;
    while (*text != L'\0') {
        const size_t units = CharacterUnits(text);
        char bytes[8];
        const int count =
            WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(units), bytes, sizeof bytes, nullptr, nullptr);
        // At 126 bytes a two-byte character would make 128, over 127, so the text ends there. A
        // failed conversion also keeps what came before.
        if (count <= 0 || converted.size() + static_cast<size_t>(count) > kStatusTextBytes) break;
        converted.append(bytes, static_cast<size_t>(count));
        text += units;
    }
    return converted;
}

}  // namespace OrvexWebAPI
