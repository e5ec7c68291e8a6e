/*
 * Cleans the install folder text and joins file names to it, by value or in a caller's buffer.
 * Results that exceed their bound are cut, so NamesLibrary lets a caller test a joined path before
 * loading it.
 */
#include "platform/InstallPathText.h"

#include <algorithm>
#include <cwchar>

namespace OrvexWebAPI {

namespace {
constexpr wchar_t kTrailingJunk[] = L" \t\f\v\n\r\\";
constexpr wchar_t kProgramFiles[] = L"Program Files\\";
constexpr wchar_t kProgramFilesX86[] = L"Program Files (x86)\\";

void TrimEnd(std::wstring& path) {
    const size_t last = path.find_last_not_of(kTrailingJunk);
    path.erase(last == std::wstring::npos ? 0 : last + 1);
}

void RewriteProgramFiles(std::wstring& path) {
    // The match is case-sensitive and includes the backslash, so a path that already says "Program
    // Files (x86)\" is not changed again.
    const size_t at = path.find(kProgramFiles);
    if (at != std::wstring::npos) path.replace(at, std::wcslen(kProgramFiles), kProgramFilesX86);
}
}  // namespace

std::wstring CleanInstallPath(std::wstring path, bool underWow64) {
    TrimEnd(path);
    if (underWow64) RewriteProgramFiles(path);
    return path;
}

int32_t ResolveInstallPathText(wchar_t* path, uint32_t* length, bool underWow64) {
    if (path == nullptr || length == nullptr) return -1;
    const size_t capacity = *length;
    // The search stops at the capacity; without a terminator the whole buffer is taken as text.
    const size_t present = std::find(path, path + capacity, L'\0') - path;
    const std::wstring cleaned = CleanInstallPath(std::wstring(path, present), underWow64);
    if (capacity > 0) {
        // With capacity 256 and 258 cleaned characters, 255 are kept and *length becomes 258,
        // which tells the caller of the cut. Capacity 0 writes nothing to the buffer.
        const size_t kept = std::min(cleaned.size(), capacity - 1);
        std::copy_n(cleaned.data(), kept, path);
        path[kept] = L'\0';
    }
    *length = static_cast<uint32_t>(cleaned.size());
    return 0;
}

std::wstring JoinLibraryPath(const std::wstring& folder, const std::wstring& fileName) {
    std::wstring path = folder + L'\\' + fileName;
    if (path.size() > kLibraryPathUnits - 1) path.resize(kLibraryPathUnits - 1);
    return path;
}

bool NamesLibrary(const std::wstring& path, const std::wstring& fileName) {
    const std::wstring tail = L'\\' + fileName;
    // The size test keeps the subtraction from wrapping. The leading backslash demands a whole
    // name: "C:\a\mylib.dll" does not name "lib.dll".
    return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace OrvexWebAPI
