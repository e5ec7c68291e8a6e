/*
 * Converts wide text to UTF-8 in two passes, one to measure and one to write.
 */
#include "TextConversion.h"

#include <windows.h>

std::string Utf8FromWide(const wchar_t* text) {
    if (text == nullptr || *text == L'\0') {
        return {};
    }
    // Length -1 counts the terminating NUL, so 1 means no text and 0 failure.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string converted(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &converted[0], size, nullptr, nullptr);
    converted.resize(static_cast<size_t>(size) - 1);
    return converted;
}
