#pragma once
// The per-user storage below the base folder. Paths are 8-bit text in the
// ANSI code page. Every file operation first proves its path lies inside the
// base folder and otherwise throws std::runtime_error("Platform operation
// attempted outside of base path") before touching the disk.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvexWebAPI {
namespace Platform {

// Token files live in this folder of the base folder.
constexpr char kTokenFolderName[] = "ZOR_tokens";

// The base folder, ending in a backslash: "AppData" without a final
// "\Roaming", then "\LocalLow\Orvex\webapi\", canonicalised. Computed on
// first use and kept for the process; a failed computation is retried next
// time. Throws std::runtime_error("Failed to find AppData environment
// variable") while "AppData" is unset or empty.
std::string GetBasePath();
// The full, normalised form of path (purely textual); throws
// std::runtime_error("Failed to canonicalize path").
std::string CanonicalizePath(const std::string& path);
void CheckInsideBasePath(const std::string& path);

// Creates the directory; with recursive, every missing ancestor first, from
// the nearest one that exists (a drive, a share or a "\\?\" root is never
// made). An existing directory is fine; otherwise throws
// std::runtime_error("Failed to create directory").
void MakeDirectory(const std::string& path, bool recursive);
// Throws std::runtime_error("Failed to delete file"), also for a missing file.
void RemoveFile(const std::string& path);
// Appends the names in directory that do not begin with "."; true when the
// listing completed, false when it could not start or broke off.
bool ListDirectory(const std::string& directory, std::vector<std::string>& names);
// Whether a file of exactly that name (letter case included) is in directory,
// or in a sub-directory matching the name, searched the same way.
bool FindFile(const std::string& directory, const std::string& name);
// Writes data to a new file of its own in directory and answers its path.
// The name is stem, "-", numbers that tell this process and call apart, and
// extension; the file is created exclusively, so two writers never share one
// (a name found taken is passed over for the next). Throws CPluginException
// 15 when no file can be created there or the data is not written in full;
// a file it created is then removed.
std::string WriteUniqueFile(const std::string& directory, const std::string& stem, const std::string& extension,
                            const uint8_t* data, size_t length);
// The whole file into a new caller-owned array; returns its size. Throws
// CPluginException 20 when the file cannot be opened or read.
uint32_t ReadWholeFile(const std::string& path, std::unique_ptr<uint8_t[]>& data);
// Creates or truncates the file and writes length bytes. Throws
// CPluginException 21 when it cannot be opened, 13 when the write fails.
void WriteWholeFile(const std::string& path, const uint8_t* data, uint16_t length);

// Whether directory itself holds a file (no folder) of exactly that name,
// letter case included. Unlike FindFile it searches no sub-folder, so a file
// it finds is the one at directory\name.
bool FindPlainFile(const std::string& directory, const std::string& name);
// Writes a file that must not exist yet, whole or not at all: the bytes go to
// a temporary file beside it (named with a leading ".", so listings skip it),
// which is then moved to path without replacing anything. False, with nothing
// written, when the folder already has an entry that the file system takes
// for that name (letter case folded). Throws CPluginException 21 when the file
// cannot be created, 13 when the write fails; a failure leaves no file.
bool WriteNewFile(const std::string& path, const uint8_t* data, uint16_t length);

}  // namespace Platform
}  // namespace OrvexWebAPI
