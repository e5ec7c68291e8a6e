/*
 * Gives the module tests what they need from outside their own process: paths of the built
 * programs, a way to run them, and a look at the registry. Build-time Unix paths are turned into
 * Windows paths, which a test can quote, join into a command line and run to its exit code. The
 * registry readers share one helper that opens keys for reading in the 32-bit view, and a key that
 * cannot be opened reads as absent instead of raising an error.
 */
#include "ModuleTestSupport.h"

#include <vector>

#include "framework/Owners.h"

using OrvexWebAPI::UniqueFile;
using OrvexWebAPI::UniqueHKey;

namespace ModuleTests {

namespace {

// Added to each read access, so the 32-bit view is read whatever the bitness of the calling
// program.
constexpr REGSAM kView = KEY_WOW64_32KEY;

// Maps the Unix root to drive Z:, so "/build/a.dll" becomes "Z:\build\a.dll". Characters are
// widened one at a time, which presumes plain ASCII paths.
std::wstring WindowsPath(const char* unixPath) {
    std::wstring path = L"Z:";
    for (const char* c = unixPath; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return path;
}

UniqueHKey OpenKey(HKEY root, const std::wstring& path) {
    UniqueHKey key;
    // A failed open returns an empty owner; callers test it before use.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | kView, key.put()) != ERROR_SUCCESS) key.reset();
    return key;
}

}  // namespace

std::wstring ComponentDll() { return WindowsPath(ZOR_COMPONENT_DLL); }
std::wstring RunnerExe() { return WindowsPath(ZOR_REGISTRATION_RUNNER); }
std::wstring PageHostExe() { return WindowsPath(ZOR_PAGE_HOST); }
std::wstring PagesFolder() { return WindowsPath(ZOR_PAGES_FOLDER); }

// Quotes inside the text are not escaped. That suits Windows paths, which cannot contain any.
std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::optional<DWORD> RunProcess(const std::wstring& commandLine) {
    // CreateProcessW may write into its command line, so it gets a writable copy.
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return std::nullopt;
    // Both handles are owned from here on, so every return below closes them. A child that
    // outlasts the wait is not terminated.
    UniqueFile process(info.hProcess);
    UniqueFile thread(info.hThread);
    if (WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code)) return std::nullopt;
    return code;
}

std::wstring GuidText(REFGUID guid) {
    // A GUID in braces takes 38 characters, and the terminator makes 39.
    wchar_t text[39] = {};
    StringFromGUID2(guid, text, ARRAYSIZE(text));
    return text;
}

bool KeyExists(HKEY root, const std::wstring& path) { return static_cast<bool>(OpenKey(root, path)); }

std::optional<std::wstring> StringValue(HKEY root, const std::wstring& path, const wchar_t* name) {
    UniqueHKey key = OpenKey(root, path);
    if (!key) return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    // The first call only asks for type and size. Anything but REG_SZ, REG_EXPAND_SZ included,
    // reads as missing.
    if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    // One zeroed element beyond the data ends the text even when the value was stored without a
    // terminator: four bytes "ab" get three elements.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(data.data());
}

std::set<std::wstring> SubkeyNames(HKEY root, const std::wstring& path) {
    std::set<std::wstring> names;
    UniqueHKey key = OpenKey(root, path);
    if (!key) return names;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        // The length is both input and output. Each call overwrites it with the name's length, so
        // it must be set back to the full buffer every round.
        DWORD length = ARRAYSIZE(name);
        if (RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.insert(name);
    }
    return names;
}

// The test programs are 32-bit, so their own view is the one the component writes.
void DeleteTree(HKEY root, const std::wstring& path) { RegDeleteTreeW(root, path.c_str()); }

bool SamePath(const std::wstring& a, const std::wstring& b) {
    // Ignores case but compares character by character otherwise; slashes and ".." are not
    // normalized.
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace ModuleTests
