#include "platform/StoragePathText.h"

#include <algorithm>

namespace OrvexWebAPI {
namespace Platform {

namespace {
constexpr char kRoaming[] = "\\Roaming";
constexpr size_t kRoamingLength = sizeof(kRoaming) - 1;
constexpr char kBelowRoot[] = "\\LocalLow\\Orvex\\webapi\\";

bool EndsWith(const std::string& text, const char* tail, size_t tailLength) {
    return text.size() >= tailLength && text.compare(text.size() - tailLength, tailLength, tail) == 0;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// In any letter case, as the platform matches it.
bool IsUncWord(const std::string& word) {
    static constexpr char kUnc[] = "UNC";
    return word.size() == sizeof(kUnc) - 1 &&
           std::equal(word.begin(), word.end(), kUnc, [](char c, char upper) { return AsciiUpper(c) == upper; });
}

// Where the component that starts at from ends: at its backslash or the text's end.
size_t ComponentEnd(const std::string& path, size_t from) { return std::min(path.find('\\', from), path.size()); }

size_t PastComponents(const std::string& path, size_t from, int count) {
    for (int i = 0; i < count; ++i) {
        from = ComponentEnd(path, from);
        if (from < path.size()) ++from;
    }
    return from;
}

// How much of path is its root, the backslash after it included: "C:\",
// "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\", "\"; 0 for a
// relative path.
size_t RootLength(const std::string& path) {
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') return path.size() > 2 && path[2] == '\\' ? 3 : 2;
    if (path.compare(0, 2, "\\\\") != 0) return !path.empty() && path[0] == '\\' ? 1 : 0;
    if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && path[3] == '\\')
        return PastComponents(path, 4, IsUncWord(path.substr(4, ComponentEnd(path, 4) - 4)) ? 3 : 1);
    return PastComponents(path, 2, 2);
}

// The ends of the folders below the root, innermost first; empty components
// (doubled backslashes, a final one) end none.
std::vector<size_t> FolderEnds(const std::string& directory) {
    std::vector<size_t> ends;
    const size_t root = RootLength(directory);
    for (size_t at = directory.size(); at > root; --at)
        if (directory[at - 1] != '\\' && (at == directory.size() || directory[at] == '\\')) ends.push_back(at);
    return ends;
}
}  // namespace

std::string GetUserDataRoot(const std::string& appData) {
    if (EndsWith(appData, kRoaming, kRoamingLength)) return appData.substr(0, appData.size() - kRoamingLength);
    return appData;
}

std::string BaseFolderText(const std::string& appData) { return GetUserDataRoot(appData) + kBelowRoot; }

std::string WithFinalBackslash(std::string path) {
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

bool StartsWithBasePath(const std::string& canonicalPath, const std::string& basePath) {
    return !basePath.empty() && canonicalPath.compare(0, basePath.size(), basePath) == 0;
}

std::vector<std::string> FoldersToCreate(const std::string& directory,
                                         const std::function<bool(const std::string&)>& exists) {
    std::vector<std::string> folders;
    for (size_t end : FolderEnds(directory)) {
        std::string folder = directory.substr(0, end);
        if (exists(folder)) break;
        folders.push_back(std::move(folder));
    }
    std::reverse(folders.begin(), folders.end());
    return folders;
}

}  // namespace Platform
}  // namespace OrvexWebAPI
