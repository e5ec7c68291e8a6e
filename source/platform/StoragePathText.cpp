#include "platform/StoragePathText.h"

namespace OrvexWebAPI {
namespace Platform {

namespace {
constexpr char kRoaming[] = "\\Roaming";
constexpr size_t kRoamingLength = sizeof(kRoaming) - 1;
constexpr char kBelowRoot[] = "\\LocalLow\\Orvex\\webapi\\";

bool EndsWith(const std::string& text, const char* tail, size_t tailLength) {
    return text.size() >= tailLength && text.compare(text.size() - tailLength, tailLength, tail) == 0;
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

std::string ParentToCreate(const std::string& directory) {
    if (directory.size() < 2) return std::string();
    const size_t at = directory.rfind('\\', directory.size() - 2);
    if (at == std::string::npos || at == 0) return std::string();
    return directory.substr(0, at);
}

}  // namespace Platform
}  // namespace OrvexWebAPI
