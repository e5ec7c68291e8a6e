/*
 * Puts an applet package where the agent can read it and supplies its path in wide characters. For
 * a package from script, TemporaryPackage writes the file, then converts its path, and removes the
 * file in its destructor, so the object has to outlive the install call. ShippedOathPackage writes
 * nothing: it builds a path from the install folder in the registry.
 */
#include "agent/AppletPackages.h"

#include <windows.h>

#include <cwchar>

#include "control/PluginException.h"
#include "control/PluginRetCode.h"
#include "platform/Registry.h"
#include "platform/Storage.h"
#include "script/AnsiText.h"

namespace OrvexWebAPI {

namespace {
constexpr char kAppletFolderName[] = "ZOR_applets";
constexpr char kTemporaryStem[] = "temp";
constexpr size_t kMaxPackagePathUnits = 255;

const char* PackageExtension(bool fallbackLibrary) { return fallbackLibrary ? ".pack" : ".vlet"; }

std::string WritePackage(const uint8_t* data, size_t size, bool fallbackLibrary) {
    const std::string folder = Platform::GetBasePath() + kAppletFolderName;
    Platform::MakeDirectory(folder, true);
    return Platform::WriteUniqueFile(folder, kTemporaryStem, PackageExtension(fallbackLibrary), data, size);
}

std::wstring AgentPath(const std::string& path) {
    try {
        return AnsiToWide(path);
    } catch (...) {
        throw ZOR::CPluginException(RetCode::Unexpected);
    }
}
}  // namespace

TemporaryPackage::RemovedFile::~RemovedFile() {
    try {
        // A destructor is noexcept by default, so an exception leaving it would end the process.
        Platform::RemoveFile(path);
    } catch (...) {
        // Nothing to report: the install's outcome stands.
    }
}

// Members are built in declaration order, file_ before wide_path_. If the path conversion throws,
// file_ already exists and its destructor removes the file.
TemporaryPackage::TemporaryPackage(const uint8_t* data, size_t size, bool fallbackLibrary)
    : file_(WritePackage(data, size, fallbackLibrary)), wide_path_(AgentPath(file_.path)) {}

std::optional<std::wstring> ShippedOathPackage(bool fallbackLibrary) {
    wchar_t folder[kMaxPackagePathUnits + 1] = {};
    uint32_t length = sizeof(folder);
    if (ZORRegistry::ReadRegString(HKEY_LOCAL_MACHINE, kSettingsKey, kInstallFolderValue, folder, &length) != 0)
        return std::nullopt;
    // Up to the first NUL, as the library loaders take it: the agent would not see a name after one.
    std::wstring path(folder, wcsnlen(folder, length));
    path += fallbackLibrary ? L"oath.pack" : L"oath.vlet";
    // Both file names have 9 units, so a folder of 246 units passes with 255 and one of 247 is
    // refused.
    if (path.size() > kMaxPackagePathUnits) return std::nullopt;
    return path;
}

}  // namespace OrvexWebAPI
