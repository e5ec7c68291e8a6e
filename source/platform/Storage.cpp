// The file operations of the storage, each confined to the base folder.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "control/PluginException.h"
#include "control/PluginRetCode.h"
#include "framework/Owners.h"
#include "platform/Storage.h"
#include "platform/StoragePathText.h"

namespace OrvexWebAPI {
namespace Platform {

namespace {
using ZOR::CPluginException;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool IsExistingDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A drive root refuses creation with an access error on some systems, so an
// existing directory counts as made whatever the error.
void CreateOneDirectory(const std::string& path) {
    if (CreateDirectoryA(path.c_str(), nullptr)) return;
    if (GetLastError() == ERROR_ALREADY_EXISTS || IsExistingDirectory(path)) return;
    throw std::runtime_error("Failed to create directory");
}

void CreateDirectoryChain(const std::string& path, bool recursive) {
    const std::string directory = WithFinalBackslash(path);
    if (recursive) {
        const std::string parent = ParentToCreate(directory);
        if (!parent.empty()) CreateDirectoryChain(parent, true);
    }
    CreateOneDirectory(directory.substr(0, directory.size() - 1));
}

bool IsListed(const WIN32_FIND_DATAA& entry) { return entry.cFileName[0] != '.'; }

bool SearchFile(const std::string& directory, const std::string& name) {
    WIN32_FIND_DATAA entry;
    UniqueFindHandle search(FindFirstFileA((directory + "\\" + name).c_str(), &entry));
    if (!search) return false;
    do {
        if (!IsListed(entry)) continue;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (SearchFile(directory + "\\" + entry.cFileName, name)) return true;
        } else if (name == entry.cFileName) {
            return true;
        }
    } while (FindNextFileA(search.get(), &entry));
    return false;
}

// Process-wide and atomic: every new file of the process takes a number of its own.
std::atomic<uint32_t> g_nextFileNumber{0};
// Names left by an earlier process of the same id are passed over; this many
// taken in a row means something else is wrong.
constexpr int kNewFileAttempts = 64;

std::string NewFileName(const std::string& stem, const std::string& extension) {
    char numbers[24];
    std::snprintf(numbers, sizeof(numbers), "-%lx-%x", static_cast<unsigned long>(GetCurrentProcessId()),
                  static_cast<unsigned>(g_nextFileNumber++));
    return stem + numbers + extension;
}

UniqueFile CreateNewFile(const std::string& directory, const std::string& stem, const std::string& extension,
                         std::string& path) {
    for (int attempt = 0; attempt < kNewFileAttempts; ++attempt) {
        path = directory + "\\" + NewFileName(stem, extension);
        CheckInsideBasePath(path);
        UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return file;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    throw CPluginException(RetCode::AppletNotWritten);
}

// A write that comes back short (a full disk) counts as failed.
bool WriteAll(HANDLE file, const uint8_t* data, size_t length) {
    static_assert(sizeof(size_t) <= sizeof(DWORD), "one write takes any length");
    DWORD written = 0;
    return length == 0 || (WriteFile(file, data, static_cast<DWORD>(length), &written, nullptr) && written == length);
}
}  // namespace

void MakeDirectory(const std::string& path, bool recursive) {
    CheckInsideBasePath(path);
    CreateDirectoryChain(path, recursive);
}

void RemoveFile(const std::string& path) {
    CheckInsideBasePath(path);
    if (!DeleteFileA(path.c_str())) throw std::runtime_error("Failed to delete file");
}

bool ListDirectory(const std::string& directory, std::vector<std::string>& names) {
    CheckInsideBasePath(directory);
    WIN32_FIND_DATAA entry;
    UniqueFindHandle search(FindFirstFileA((directory + "\\*.*").c_str(), &entry));
    if (!search) return false;
    do {
        if (IsListed(entry)) names.emplace_back(entry.cFileName);
    } while (FindNextFileA(search.get(), &entry));
    return GetLastError() == ERROR_NO_MORE_FILES;
}

bool FindFile(const std::string& directory, const std::string& name) {
    CheckInsideBasePath(directory);
    // The name joins the search path, so it may not lead out of the folder either.
    CheckInsideBasePath(directory + "\\" + name);
    return SearchFile(directory, name);
}

std::string WriteNewFile(const std::string& directory, const std::string& stem, const std::string& extension,
                         const uint8_t* data, size_t length) {
    if (data == nullptr && length > 0) throw std::invalid_argument("No data to write");
    std::string path;
    UniqueFile file = CreateNewFile(directory, stem, extension, path);
    if (!WriteAll(file.get(), data, length)) {
        file.reset();
        DeleteFileA(path.c_str());
        throw CPluginException(RetCode::AppletNotWritten);
    }
    return path;
}

uint32_t ReadWholeFile(const std::string& path, std::unique_ptr<uint8_t[]>& data) {
    CheckInsideBasePath(path);
    UniqueFile file(
        CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw CPluginException(RetCode::TokenMissing);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > MAXDWORD) throw CPluginException(RetCode::TokenMissing);
    const DWORD length = static_cast<DWORD>(size.QuadPart);
    auto bytes = std::make_unique<uint8_t[]>(length);
    DWORD read = 0;
    if (length > 0 && (!ReadFile(file.get(), bytes.get(), length, &read, nullptr) || read != length))
        throw CPluginException(RetCode::TokenMissing);
    data = std::move(bytes);
    return length;
}

void WriteWholeFile(const std::string& path, const uint8_t* data, uint16_t length) {
    if (data == nullptr && length > 0) throw std::invalid_argument("No data to write");
    CheckInsideBasePath(path);
    UniqueFile file(
        CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw CPluginException(RetCode::TokenNotCreated);
    DWORD written = 0;
    if (length > 0 && (!WriteFile(file.get(), data, length, &written, nullptr) || written != length))
        throw CPluginException(RetCode::Unexpected);
}

}  // namespace Platform
}  // namespace OrvexWebAPI
