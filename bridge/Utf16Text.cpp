/*
 * Converts between UTF-16 and UTF-8 one code point at a time, without rejecting bad input. Each
 * direction decodes a code point, or takes U+FFFD for what is broken, and passes it to the append
 * function of the other encoding. Those two append functions do no checks of their own, so
 * surrogates and out-of-range values must be filtered out before them.
 */
#include "Utf16Text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t point) {
    if (point < 0x10000) {
        out += static_cast<char16_t>(point);
        return;
    }
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    point -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (point >> 10));
    out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
}

// The length of the sequence a lead byte starts, its payload bits, and the
// smallest code point that needs that length; 0 for a byte no sequence
// starts with.
struct Lead {
    std::size_t length;
    char32_t bits;
    char32_t minimum;
};

Lead ReadLead(unsigned char byte) {
    if (byte < 0x80) return {1, byte, 0};
    if ((byte & 0xE0) == 0xC0) return {2, static_cast<char32_t>(byte & 0x1F), 0x80};
    if ((byte & 0xF0) == 0xE0) return {3, static_cast<char32_t>(byte & 0x0F), 0x800};
    if ((byte & 0xF8) == 0xF0) return {4, static_cast<char32_t>(byte & 0x07), 0x10000};
    return {0, 0, 0};
}

// Decodes the sequence at `at`; sets `used` to the bytes it took (at least 1).
char32_t DecodeAt(const std::string& text, std::size_t at, std::size_t& used) {
    const Lead lead = ReadLead(static_cast<unsigned char>(text[at]));
    used = 1;
    if (lead.length == 0) return kReplacement;
    char32_t point = lead.bits;
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (at + i >= text.size()) return kReplacement;
        const auto next = static_cast<unsigned char>(text[at + i]);
        // The byte that breaks the sequence is not counted in `used`, so it is decoded afresh: E2
        // 82 41 gives one U+FFFD, then "A".
        if ((next & 0xC0) != 0x80) return kReplacement;
        point = (point << 6) | (next & 0x3F);
        used = i + 1;
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF: C0 80 decodes to 0, below the
    // minimum of 0x80 for two bytes.
    const bool valid = point >= lead.minimum && point <= 0x10FFFF && !(point >= 0xD800 && point <= 0xDFFF);
    return valid ? point : kReplacement;
}

}  // namespace

std::string Utf16ToUtf8(const char16_t* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t unit = text[i];
        // A high surrogate as the last unit fails the length test before text[i + 1] is read.
        if (IsHighSurrogate(unit) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    // Enough for any input: no sequence gives more UTF-16 units than it has bytes.
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t used = 1;
        AppendUtf16(out, DecodeAt(text, at, used));
        at += used;
    }
    return out;
}
