#include "script/AnsiText.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <new>
#include <stdexcept>

namespace OrvexWebAPI {

namespace {
// Without the flag the platform maps a character the code page lacks to one
// that looks alike ("\u0101" to "a"), so two different names would meet as
// one. Windows refuses the flag for a UTF-8 code page, which lacks no
// character.
DWORD NoLookAlikes() { return GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS; }

size_t LengthToZero(const wchar_t* text, size_t length) {
    const wchar_t* zero = std::wmemchr(text, L'\0', length);
    return zero ? static_cast<size_t>(zero - text) : length;
}

std::string PlatformWideToAnsi(const wchar_t* text, size_t length) {
    if (length > INT_MAX) throw std::runtime_error("Failed to convert text");
    const int wide = static_cast<int>(length);
    const DWORD flags = NoLookAlikes();
    const int needed = WideCharToMultiByte(CP_ACP, flags, text, wide, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) throw std::runtime_error("Failed to convert text");
    std::string out(static_cast<size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_ACP, flags, text, wide, &out[0], needed, nullptr, nullptr) != needed)
        throw std::runtime_error("Failed to convert text");
    return out;
}

// Whether the code page gives each ASCII character its own byte, as the
// platform converts it; asked once, not assumed.
bool AsciiIsItsOwnByte() {
    static const bool same = [] {
        std::wstring ascii;
        for (wchar_t c = 1; c < 0x80; ++c) ascii += c;
        const std::string bytes = PlatformWideToAnsi(ascii.data(), ascii.size());
        return std::equal(ascii.begin(), ascii.end(), bytes.begin(), bytes.end(),
                          [](wchar_t c, char byte) { return static_cast<unsigned char>(byte) == c; });
    }();
    return same;
}

// Each unit's low byte, and whether every unit was ASCII: one pass without
// a branch per unit.
bool NarrowAscii(const wchar_t* text, size_t length, std::string& out) {
    out.resize(length);
    wchar_t seen = 0;
    for (size_t i = 0; i < length; ++i) {
        seen |= text[i];
        out[i] = static_cast<char>(text[i]);
    }
    return seen < 0x80;
}
}  // namespace

// Base64 payloads are ASCII: narrowed here rather than in the platform's two
// passes, which cost more than decoding them.
std::string WideToAnsi(const wchar_t* text, size_t length) {
    if (text == nullptr) return std::string();
    length = LengthToZero(text, length);
    if (length == 0) return std::string();
    {
        std::string ascii;
        if (AsciiIsItsOwnByte() && NarrowAscii(text, length, ascii)) return ascii;
    }
    return PlatformWideToAnsi(text, length);
}

std::string BstrToAnsi(BSTR text) { return text ? WideToAnsi(text, SysStringLen(text)) : std::string(); }

std::wstring AnsiToWide(const std::string& text) {
    const size_t length = text.find('\0') == std::string::npos ? text.size() : text.find('\0');
    if (length == 0) return std::wstring();
    if (length > INT_MAX) throw std::runtime_error("Failed to convert text");
    const int narrow = static_cast<int>(length);
    const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), narrow, nullptr, 0);
    if (needed <= 0) throw std::runtime_error("Failed to convert text");
    std::wstring out(static_cast<size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text.data(), narrow, &out[0], needed) != needed)
        throw std::runtime_error("Failed to convert text");
    return out;
}

BSTR AnsiToBstr(const std::string& text) {
    const std::wstring wide = AnsiToWide(text);
    BSTR out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (out == nullptr) throw std::bad_alloc();
    return out;
}

}  // namespace OrvexWebAPI
