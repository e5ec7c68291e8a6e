#pragma once
// Texts an error repeats are often the page's own (a method's name, a
// callback's handle, a token the JSON reader stopped at) and may be megabytes
// long: an error carries a marked prefix of them instead, cut to the sizes
// that keep it within the browser's limit (FrameLimits.h).
#include <cstddef>
#include <string>

// `text` when it has at most `limit` bytes; otherwise its first bytes, cut
// before a character, and a mark naming the whole length.
std::string Shortened(const std::string& text, std::size_t limit);

// A name the page chose, as an error repeats it (kMaxEchoedName).
std::string EchoedName(const std::string& name);
