/*
 * Wraps the Win32 file calls: when reading or removing, a missing target becomes a plain return
 * value, while other failures are thrown as HostError. Reading goes from CreateFileW through
 * ReadAll to DecodeText, and writing goes through ToUtf8 to WriteFile. The functions share no
 * state, and UniqueFile closes the handle when one of them throws, too.
 */
#include "HostFiles.h"

#include <windows.h>

#include "HostError.h"
#include "TextCodec.h"
#include "framework/Owners.h"

using OrvexWebAPI::UniqueFile;

namespace {

// Windows gives the second code when a folder on the way is missing, so both mean that the target
// is not there.
bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

HostError FileFailure(const wchar_t* what, const std::wstring& path, DWORD error) {
    return HostFailure(std::wstring(what) + L" " + path, error);
}

std::string ReadAll(HANDLE file, const std::wstring& path) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) throw FileFailure(L"cannot size", path, GetLastError());
    // The limit of 2147483647 bytes keeps the size within the DWORD that ReadFile takes.
    if (size.QuadPart > 0x7FFFFFFF) throw HostError{L"file too large: " + path};
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD done = 0;
    // An empty file skips the read; a read that yields fewer bytes than the size counts as failed.
    if (!bytes.empty() &&
        (!ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &done, nullptr) || done != bytes.size()))
        throw FileFailure(L"cannot read", path, GetLastError());
    return bytes;
}

// Shared as the platform's own file functions share: another run of the host
// or an editor may have the file open for reading or writing.
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

}  // namespace

std::optional<std::wstring> ReadTextFile(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, kShareReadWrite, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (IsMissing(error)) return std::nullopt;
        throw FileFailure(L"cannot open", path, error);
    }
    return DecodeText(ReadAll(file.get(), path));
}

void WriteTextFile(const std::wstring& path, const std::wstring& text) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, kShareReadWrite, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw FileFailure(L"cannot create", path, GetLastError());
    const std::string bytes = ToUtf8(text);
    DWORD done = 0;
    if (!bytes.empty() && (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) ||
                           done != bytes.size()))
        throw FileFailure(L"cannot write", path, GetLastError());
}

bool RemoveFileAt(const std::wstring& path) {
    if (DeleteFileW(path.c_str())) return true;
    const DWORD error = GetLastError();
    if (IsMissing(error)) return false;
    throw FileFailure(L"cannot remove", path, error);
}

bool MakeDirectoryAt(const std::wstring& given) {
    std::wstring path = given;
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) {
        // A file of that name gives the same error as a folder, so the attributes tell the two
        // apart.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
        throw HostError{L"not a folder: " + path};
    }
    const size_t cut = path.find_last_of(L"\\/");
    if (error != ERROR_PATH_NOT_FOUND || cut == std::wstring::npos || cut == 0)
        throw FileFailure(L"cannot make folder", path, error);
    // Parents are made by recursion: for a\b\c with nothing there, this call makes a\b, which
    // first makes a, and then a\b\c is tried again. The answer is ignored, because a parent that
    // exists by now serves as well as a new one.
    MakeDirectoryAt(path.substr(0, cut));
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    throw FileFailure(L"cannot make folder", path, GetLastError());
}

bool RemoveDirectoryAt(const std::wstring& path) {
    if (RemoveDirectoryW(path.c_str())) return true;
    const DWORD error = GetLastError();
    if (IsMissing(error)) return false;
    throw FileFailure(L"cannot remove folder", path, error);
}
