#pragma once
// The text rules of the storage folder, free of the platform.
#include <functional>
#include <string>
#include <vector>

namespace OrvexWebAPI {
namespace Platform {

// The user-data root: appData without a final "\Roaming" (letter case as written).
std::string GetUserDataRoot(const std::string& appData);
// The base folder as derived from appData, before canonicalisation.
std::string BaseFolderText(const std::string& appData);
std::string WithFinalBackslash(std::string path);
// Whether the canonical path begins with the whole base folder text, byte for byte.
bool StartsWithBasePath(const std::string& canonicalPath, const std::string& basePath);
// The folders to create, outermost first, so that directory exists: the
// missing ones below its nearest existing ancestor, down to directory
// itself, each without a final backslash; empty when directory exists or is
// a root. A root (a drive "C:\", a share "\\server\share", a "\\?\" or
// "\\.\" prefix with its volume or share, a leading "\") cannot be created,
// so it is neither among them nor asked about.
std::vector<std::string> FoldersToCreate(const std::string& directory,
                                         const std::function<bool(const std::string&)>& exists);

}  // namespace Platform
}  // namespace OrvexWebAPI
