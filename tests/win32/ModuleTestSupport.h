#pragma once
// Helpers of the module and registration tests: the built DLL, processes
// started inside the prefix, and reading the real registry (32-bit view).
#include <windows.h>

#include <optional>
#include <set>
#include <string>

namespace ModuleTests {

// The built component, the runner and the page host, and the page tests'
// folder, as Windows paths ("Z:\...").
std::wstring ComponentDll();
std::wstring RunnerExe();
std::wstring PageHostExe();
std::wstring PagesFolder();

// Runs a command line to its end; its exit code, or nullopt when it could
// not be started or did not end within a minute.
std::optional<DWORD> RunProcess(const std::wstring& commandLine);
std::wstring Quoted(const std::wstring& text);

std::wstring GuidText(REFGUID guid);

bool KeyExists(HKEY root, const std::wstring& path);
// The string value (nullptr: the default value), or nullopt when missing.
std::optional<std::wstring> StringValue(HKEY root, const std::wstring& path, const wchar_t* name);
std::set<std::wstring> SubkeyNames(HKEY root, const std::wstring& path);
void DeleteTree(HKEY root, const std::wstring& path);

bool SamePath(const std::wstring& a, const std::wstring& b);

}  // namespace ModuleTests
