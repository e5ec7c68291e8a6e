#pragma once
// The display library's status texts as script gets them.
#include <string>

namespace OrvexWebAPI {

inline constexpr size_t kStatusTextBytes = 127;

// The text up to its NUL in the ANSI code page, at most kStatusTextBytes
// bytes: a longer one is cut before the first character that does not fit
// whole (a surrogate pair counts as one character).
std::string StatusTextInAnsi(const wchar_t* text);

}  // namespace OrvexWebAPI
