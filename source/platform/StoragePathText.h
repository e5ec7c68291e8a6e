#pragma once
// The text rules of the storage folder, free of the platform.
#include <string>

namespace OrvexWebAPI {
namespace Platform {

// The user-data root: appData without a final "\Roaming" (letter case as written).
std::string GetUserDataRoot(const std::string& appData);
// The base folder as derived from appData, before canonicalisation.
std::string BaseFolderText(const std::string& appData);
std::string WithFinalBackslash(std::string path);
// Whether the canonical path begins with the whole base folder text, byte for byte.
bool StartsWithBasePath(const std::string& canonicalPath, const std::string& basePath);
// The parent to create before directory (which ends with a backslash): the
// text before its last backslash but one; empty when there is none or it
// would be the first character.
std::string ParentToCreate(const std::string& directory);

}  // namespace Platform
}  // namespace OrvexWebAPI
