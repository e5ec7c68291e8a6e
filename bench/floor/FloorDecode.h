#pragma once
// Decoding as the control's codec decodes (libb64, characters outside the
// alphabet skipped), from the text script passes.
#include <windows.h>
#include <oleauto.h>

#include <functional>
#include <vector>

// The bytes of base64 text, read as 8-bit text in the ANSI code page.
// Throws std::bad_alloc.
std::vector<char> DecodeBase64(BSTR text);

// Writes bytes to a file that must not exist yet, runs use() while it is
// there, then removes it: what writing a package for a library to read
// costs. False when a step fails; a file that existed is never touched.
bool WriteNewFileAndRemove(const wchar_t* path, const std::vector<char>& bytes, const std::function<bool()>& use);
