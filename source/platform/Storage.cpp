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

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsExistingDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Another process may make the folder first, and some file systems answer an
// existing folder with an access error, so an existing directory counts as
// made whatever the error. A file of that name answers "already exists" too,
// and is no folder.
void CreateOneDirectory(const std::string& path) {
    if (CreateDirectoryA(path.c_str(), nullptr) || IsExistingDirectory(path)) return;
    throw std::runtime_error("Failed to create directory");
}

// Creation starts below the nearest folder that exists: the outer parts of
// a share ("\\server", "\\server\share") or a "\\?\" path cannot be made.
void CreateDirectoryChain(const std::string& directory, bool recursive) {
    std::vector<std::string> folders = FoldersToCreate(directory, IsExistingDirectory);
    if (!recursive && folders.size() > 1) folders.erase(folders.begin(), folders.end() - 1);
    for (const std::string& folder : folders) CreateOneDirectory(folder);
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

bool IsPlainFile(const WIN32_FIND_DATAA& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0; }

// A file made under a fresh name in a folder, removed again unless it was
// moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& folder) {
        char name[MAX_PATH];
        if (GetTempFileNameA(folder.c_str(), kTemporaryPrefix, 0, name) == 0)
            throw CPluginException(RetCode::TokenNotCreated);
        path_ = name;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!path_.empty()) DeleteFileA(path_.c_str());
    }

    const std::string& path() const { return path_; }
    void Placed() { path_.clear(); }

private:
    static constexpr char kTemporaryPrefix[] = ".zt";
    std::string path_;
};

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

void WriteTemporary(const std::string& path, const uint8_t* data, uint16_t length) {
    UniqueFile file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw CPluginException(RetCode::TokenNotCreated);
    if (!WriteAll(file.get(), data, length)) throw CPluginException(RetCode::Unexpected);
    // On disk before it gets its name, so a crash never leaves a named file torn.
    if (!FlushFileBuffers(file.get())) throw CPluginException(RetCode::Unexpected);
}
}  // namespace

void MakeDirectory(const std::string& path, bool recursive) {
    CheckInsideBasePath(path);
    // The full form spells out the root, with backslashes only.
    CreateDirectoryChain(CanonicalizePath(path), recursive);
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

std::string WriteUniqueFile(const std::string& directory, const std::string& stem, const std::string& extension,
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
    if (!WriteAll(file.get(), data, length)) throw CPluginException(RetCode::Unexpected);
}

bool FindPlainFile(const std::string& directory, const std::string& name) {
    CheckInsideBasePath(directory);
    const std::string path = directory + "\\" + name;
    CheckInsideBasePath(path);
    WIN32_FIND_DATAA entry;
    UniqueFindHandle search(FindFirstFileA(path.c_str(), &entry));
    if (!search) return false;
    do {
        if (IsPlainFile(entry) && name == entry.cFileName) return true;
    } while (FindNextFileA(search.get(), &entry));
    return false;
}

bool WriteNewFile(const std::string& path, const uint8_t* data, uint16_t length) {
    if (data == nullptr && length > 0) throw std::invalid_argument("No data to write");
    CheckInsideBasePath(path);
    // The canonical path's folder is inside the base folder (or is it), so
    // the temporary file is too.
    const std::string canonical = CanonicalizePath(path);
    TemporaryFile temporary(canonical.substr(0, canonical.rfind('\\')));
    WriteTemporary(temporary.path(), data, length);
    if (!MoveFileExA(temporary.path().c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        if (Exists(path)) return false;
        throw CPluginException(RetCode::TokenNotCreated);
    }
    temporary.Placed();
    return true;
}

}  // namespace Platform
}  // namespace OrvexWebAPI
