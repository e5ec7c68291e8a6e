#pragma once
// Text between the UTF-8 of the messages and the UTF-16 of automation
// strings. What cannot be converted (an unpaired surrogate, a broken UTF-8
// sequence) becomes U+FFFD, so that every message stays valid UTF-8.
#include <cstddef>
#include <string>

std::string Utf16ToUtf8(const char16_t* text, std::size_t length);
std::u16string Utf8ToUtf16(const std::string& text);
