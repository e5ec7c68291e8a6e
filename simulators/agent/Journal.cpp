/*
 * Builds and writes the text of the call journal. The Arg functions record a key and a raw value
 * with no formatting; FormatArgs later turns a list of them into text through FormatValue, which
 * picks the notation by kind and sends strings through QuoteText. AppendJournalLine stands apart
 * and opens the file anew for each line.
 */
#include "Journal.h"

#include <cstdio>

#include "TextConversion.h"
#include "UniqueCFile.h"

namespace {

JournalArg MakeArg(const char* key, JournalArg::Kind kind) noexcept {
    JournalArg arg;
    arg.key = key;
    arg.kind = kind;
    return arg;
}

// A null pointer is written as the bare word null, while a string holding that word comes out in
// quotes, so the two stay distinguishable in the journal.
std::string FormatValue(const JournalArg& arg) {
    switch (arg.kind) {
        case JournalArg::Kind::Text: return arg.text == nullptr ? "null" : QuoteText(arg.text);
        case JournalArg::Kind::WideText:
            return arg.wideText == nullptr ? "null" : QuoteText(Utf8FromWide(arg.wideText));
        case JournalArg::Kind::Number: return std::to_string(arg.number);
        case JournalArg::Kind::Capacity: return arg.present ? std::to_string(arg.number) : "null";
        case JournalArg::Kind::Presence: return arg.present ? "set" : "null";
    }
    // Reached only if kind holds a value outside the enumeration; the argument then shows its key
    // with nothing after the equals sign.
    return {};
}

}  // namespace

// Only the pointer is kept, so the string has to stay alive until FormatArgs has run.
JournalArg ArgText(const char* key, const char* value) noexcept {
    JournalArg arg = MakeArg(key, JournalArg::Kind::Text);
    arg.text = value;
    return arg;
}

JournalArg ArgWideText(const char* key, const wchar_t* value) noexcept {
    JournalArg arg = MakeArg(key, JournalArg::Kind::WideText);
    arg.wideText = value;
    return arg;
}

JournalArg ArgNumber(const char* key, int64_t value) noexcept {
    JournalArg arg = MakeArg(key, JournalArg::Kind::Number);
    arg.number = value;
    return arg;
}

JournalArg ArgCapacity(const char* key, const uint16_t* value) noexcept {
    JournalArg arg = MakeArg(key, JournalArg::Kind::Capacity);
    arg.present = value != nullptr;
    // The number is copied now because the export may later overwrite the same variable with the
    // length it hands back.
    arg.number = value != nullptr ? *value : 0;
    return arg;
}

JournalArg ArgPresence(const char* key, bool present) noexcept {
    JournalArg arg = MakeArg(key, JournalArg::Kind::Presence);
    arg.present = present;
    return arg;
}

std::string FormatArgs(std::initializer_list<JournalArg> args) {
    std::string text;
    for (const JournalArg& arg : args) {
        text += ' ';
        text += arg.key;
        text += '=';
        text += FormatValue(arg);
    }
    return text;
}

std::string QuoteText(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (const char c : text) {
        // A plain char may be signed, and a negative value would break both the range test and the
        // table index. As unsigned, the byte 0xE9 gives the digits E and 9, written as \xE9.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte > 0x7E) {
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0x0F];
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

void AppendJournalLine(const std::wstring& path, const std::string& line) {
    // Binary append mode keeps the line feed a single byte; text mode on Windows would write a
    // carriage return before it.
    const UniqueCFile file(_wfopen(path.c_str(), L"ab"));
    if (!file) {
        return;
    }
    std::fwrite(line.data(), 1, line.size(), file.get());
    std::fputc('\n', file.get());
}
