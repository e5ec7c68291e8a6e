/*
 * Nests folders under the temporary folder until the full path of the copy exceeds minimumLength,
 * then copies the file there.
 */
#include "support/LongPathCopy.h"

namespace ZorTest {

LongPathCopy::LongPathCopy(const std::wstring& source, size_t minimumLength) {
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH) return;
    const std::wstring name = source.substr(source.find_last_of(L"\\/") + 1);
    std::wstring folder = std::wstring(temp) + L"zor long install path";
    for (int level = 1;; ++level) {
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return;
        folders_.push_back(folder);
        // A 50-character folder and an 8-character name make 59; the next level, "folder of level
        // 1" with its backslash, adds 18, giving 77.
        if (folder.size() + 1 + name.size() > minimumLength) break;
        folder += L"\\folder of level " + std::to_wstring(level);
    }
    const std::wstring copy = folder + L"\\" + name;
    if (CopyFileW(source.c_str(), copy.c_str(), FALSE)) path_ = copy;
}

LongPathCopy::~LongPathCopy() {
    if (!path_.empty()) DeleteFileW(path_.c_str());
    // Innermost first, as RemoveDirectoryW removes only empty folders.
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) RemoveDirectoryW(folder->c_str());
}

}  // namespace ZorTest
