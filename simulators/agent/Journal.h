#pragma once
// The journal: one text line per export call, in the format documented in
// SimulatorSettings.h.

#include <cstdint>
#include <initializer_list>
#include <string>

// One input of an export call as the journal shows it. Made without
// allocating, so that an export names its inputs before it enters its guard.
struct JournalArg {
    enum class Kind { Text, WideText, Number, Capacity, Presence };
    const char* key = nullptr;
    Kind kind = Kind::Number;
    const char* text = nullptr;
    const wchar_t* wideText = nullptr;
    int64_t number = 0;
    bool present = false;  // Capacity: the pointer was not null; number holds the capacity at entry
};

JournalArg ArgText(const char* key, const char* value) noexcept;
JournalArg ArgWideText(const char* key, const wchar_t* value) noexcept;
JournalArg ArgNumber(const char* key, int64_t value) noexcept;
// The capacity *value holds now, at entry, or null.
JournalArg ArgCapacity(const char* key, const uint16_t* value) noexcept;
JournalArg ArgPresence(const char* key, bool present) noexcept;

// " key=value" for each argument.
std::string FormatArgs(std::initializer_list<JournalArg> args);

// A text between double quotes, with \" \\ and \xNN for bytes outside
// printable ASCII, so that any name stays on its line.
std::string QuoteText(const std::string& text);

// Appends line and a line feed; a file that cannot be opened is skipped.
void AppendJournalLine(const std::wstring& path, const std::string& line);
