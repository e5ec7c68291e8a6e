#pragma once
// The machine hive's 32-bit view, as the packages' install actions change it:
// keys made level by level so that exactly the levels they made can be taken
// back, and values read and written as text or numbers.
#include <windows.h>

#include <optional>
#include <string>

namespace OrvexWebAPI::InstallRegistry {

// Makes every missing level of `path` under HKLM; *created is how many of its
// last levels did not exist before. ERROR_SUCCESS or the failing call's error.
LONG CreatePath(const std::wstring& path, DWORD* created);

// Removes the last `levels` levels of `path`, innermost first, each only while
// it holds no value and no key; a level still in use ends the walk.
void RemoveEmptyLevels(const std::wstring& path, DWORD levels);

// A REG_SZ value; nothing when the key or the value is missing or of another type.
std::optional<std::wstring> ReadText(const std::wstring& path, const wchar_t* name);
std::optional<DWORD> ReadNumber(const std::wstring& path, const wchar_t* name);

// Into an existing key.
LONG WriteText(const std::wstring& path, const wchar_t* name, const std::wstring& text);
LONG WriteNumber(const std::wstring& path, const wchar_t* name, DWORD number);
// ERROR_SUCCESS also when the value is already gone.
LONG DeleteValue(const std::wstring& path, const wchar_t* name);

}  // namespace OrvexWebAPI::InstallRegistry
