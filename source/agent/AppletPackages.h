#pragma once
// The package files an applet installation hands to the agent: a package
// from script, written to a file of its own below the applet folder for the
// length of one call, or the OATH package shipped in the install folder. The
// primary library takes ".vlet" packages, the fallback library ".pack" ones.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace OrvexWebAPI {

// The built-in OATH applet, installed from its shipped package when script gives none.
inline constexpr char kOathAppletId[] = "F04F525645584F415448000000000001";

// The package's bytes in a new file of the applet folder (made when missing),
// removed when the object goes, on every way out. Two installs at once, in
// one process or two, each get a file of their own.
class TemporaryPackage {
public:
    // Throws CPluginException 15 when the file cannot be written in full,
    // 13 when its path cannot be converted, and the storage's runtime errors
    // when the folder lies outside the base folder or cannot be made.
    TemporaryPackage(const uint8_t* data, size_t size, bool fallbackLibrary);
    TemporaryPackage(const TemporaryPackage&) = delete;
    TemporaryPackage& operator=(const TemporaryPackage&) = delete;

    // The path the agent reads the package from.
    const std::wstring& Path() const { return wide_path_; }

private:
    // Removes the named file when it goes; a failure to remove is ignored.
    struct RemovedFile {
        explicit RemovedFile(std::string file) : path(std::move(file)) {}
        RemovedFile(const RemovedFile&) = delete;
        RemovedFile& operator=(const RemovedFile&) = delete;
        ~RemovedFile();
        std::string path;
    };

    RemovedFile file_;
    std::wstring wide_path_;
};

// "FILELOCALE" as stored (no clean-up, no separator added) followed directly
// by "oath.vlet" or "oath.pack". None when the value cannot be read, or when
// the path would be longer than 255 UTF-16 units: a path cut short could
// name another file.
std::optional<std::wstring> ShippedOathPackage(bool fallbackLibrary);

}  // namespace OrvexWebAPI
