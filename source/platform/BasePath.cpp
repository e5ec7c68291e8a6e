// The base folder and the confinement check of every storage operation.
#include <windows.h>

#include <mutex>
#include <stdexcept>

#include "platform/Storage.h"
#include "platform/StoragePathText.h"

namespace OrvexWebAPI {
namespace Platform {

namespace {
std::string ReadAppData() {
    const DWORD needed = GetEnvironmentVariableA("AppData", nullptr, 0);
    std::string value(needed, '\0');
    const DWORD length = needed == 0 ? 0 : GetEnvironmentVariableA("AppData", &value[0], needed);
    if (length == 0 || length >= needed) throw std::runtime_error("Failed to find AppData environment variable");
    value.resize(length);
    return value;
}

std::string DeriveBasePath() { return WithFinalBackslash(CanonicalizePath(BaseFolderText(ReadAppData()))); }
}  // namespace

std::string GetBasePath() {
    // Process-wide: pages on different threads of one browser process can
    // reach the first computation together, so it happens under the lock.
    // Empty until a derivation succeeds; never changes afterwards.
    static std::mutex lock;
    static std::string basePath;
    std::lock_guard<std::mutex> guard(lock);
    if (basePath.empty()) basePath = DeriveBasePath();
    return basePath;
}

std::string CanonicalizePath(const std::string& path) {
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) throw std::runtime_error("Failed to canonicalize path");
    std::string full(needed, '\0');
    const DWORD length = GetFullPathNameA(path.c_str(), needed, &full[0], nullptr);
    if (length == 0 || length >= needed) throw std::runtime_error("Failed to canonicalize path");
    full.resize(length);
    return full;
}

void CheckInsideBasePath(const std::string& path) {
    const std::string basePath = GetBasePath();
    if (!StartsWithBasePath(CanonicalizePath(path), basePath))
        throw std::runtime_error("Platform operation attempted outside of base path");
}

}  // namespace Platform
}  // namespace OrvexWebAPI
