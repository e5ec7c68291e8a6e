#pragma once
// Text between UTF-16 and the 8-bit forms the host reads and writes.
#include <string>

std::string ToUtf8(const std::wstring& text);

// Bytes of a file: UTF-8 (with or without a byte order mark) when they are
// valid UTF-8, otherwise text in the ANSI code page.
std::wstring DecodeText(const std::string& bytes);
