#pragma once

#include <string>

// UTF-16 to UTF-8; null gives the empty text.
std::string Utf8FromWide(const wchar_t* text);
