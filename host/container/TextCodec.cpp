/*
 * Converts between UTF-16 and bytes with the Windows conversion calls, each used twice: once to
 * measure, once to fill a string of that size. DecodeText tries strict UTF-8 first and uses the
 * ANSI code page for unmarked bytes that fail.
 */
#include "TextCodec.h"

#include <windows.h>

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

std::wstring Decode(UINT codePage, DWORD flags, const char* bytes, int length, bool* ok) {
    *ok = true;
    // The conversion call rejects a length of 0, so without this an empty file would count as
    // invalid.
    if (length == 0) return std::wstring();
    const int wide = MultiByteToWideChar(codePage, flags, bytes, length, nullptr, 0);
    if (wide <= 0) {
        *ok = false;
        return std::wstring();
    }
    std::wstring text(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, flags, bytes, length, &text[0], wide);
    return text;
}

}  // namespace

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &out[0], bytes, nullptr, nullptr);
    return out;
}

std::wstring DecodeText(const std::string& bytes) {
    const char* data = bytes.data();
    size_t size = bytes.size();
    const bool bom = bytes.compare(0, 3, kUtf8Bom) == 0;
    if (bom) {
        data += 3;
        size -= 3;
    }
    const int length = static_cast<int>(size);
    bool ok = false;
    // The flag makes malformed bytes an error instead of replacing them; a lone 0xE9, for example,
    // fails here and is then read as ANSI.
    std::wstring text = Decode(CP_UTF8, MB_ERR_INVALID_CHARS, data, length, &ok);
    if (ok || bom) return text;
    return Decode(CP_ACP, 0, data, length, &ok);
}
