/*
 * Decides whether a text may become one path component under Windows. IsSingleName is the base
 * rule, and the rules for token files, origins and binding domains each add a limit to it.
 * Characters are judged as single bytes and letter case is folded for ASCII only, so the answer
 * does not depend on the locale. NameTheSameFolder compares two names but checks neither.
 */
#include "agent/TokenNameText.h"

#include <cstddef>
#include <string_view>

namespace OrvexWebAPI {

namespace {
constexpr size_t kLongestOrigin = 127;
constexpr std::string_view kRefusedCharacters = "<>:\"/\\|?*";

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsRefusedCharacter(char c) {
    // char may be signed; bytes from 0x80 up would then be negative, fall below 0x20 and be
    // refused.
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || kRefusedCharacters.find(c) != std::string_view::npos;
}

// Windows counts the superscripts one, two and three (as code page 1252
// writes them) as digits of COM and LPT names too.
bool IsDeviceDigit(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return (c >= '0' && c <= '9') || byte == 0xB9 || byte == 0xB2 || byte == 0xB3;
}

// Windows looks at the part before the first dot, without its final blanks.
bool IsDeviceName(const std::string& name) {
    // Without a dot, find gives npos and the whole name is the stem. "com1 .txt" gives "com1 ",
    // then "com1", then "COM1", and counts as a device.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = AsciiUpper(c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    // The length test keeps "COM10" and plain "COM" ordinary names.
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           IsDeviceDigit(stem[3]);
}

bool IsDomainCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}
}  // namespace

bool IsSingleName(const std::string& name) {
    // The empty test must come first, as back() needs a character.
    if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
    for (char c : name) {
        if (IsRefusedCharacter(c)) return false;
    }
    return !IsDeviceName(name);
}

// name[0] is read only after IsSingleName has ruled out the empty name.
bool IsTokenFileName(const std::string& name) { return IsSingleName(name) && name[0] != '.'; }

bool IsStorableOrigin(const std::string& origin) { return origin.size() <= kLongestOrigin && IsSingleName(origin); }

bool IsBindingDomain(const std::string& domain) {
    if (domain.size() > kLongestOrigin) return false;
    for (char c : domain) {
        if (!IsDomainCharacter(c)) return false;
    }
    // The character rule alone would let through "", "a." and "con.example"; this refuses them.
    return IsSingleName(domain);
}

bool NameTheSameFolder(const std::string& first, const std::string& second) {
    if (first.size() != second.size()) return false;
    for (size_t i = 0; i < first.size(); ++i) {
        if (AsciiUpper(first[i]) != AsciiUpper(second[i])) return false;
    }
    return true;
}

}  // namespace OrvexWebAPI
