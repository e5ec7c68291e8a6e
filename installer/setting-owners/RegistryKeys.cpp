#include "RegistryKeys.h"

#include "framework/Owners.h"

#include <vector>

namespace OrvexWebAPI::InstallRegistry {
namespace {

constexpr REGSAM kView = KEY_WOW64_32KEY;

LONG Open(const std::wstring& path, REGSAM access, UniqueHKey* key) {
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access | kView, key->put());
}

std::wstring Parent(const std::wstring& path) {
    const size_t cut = path.rfind(L'\\');
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

bool IsEmpty(const std::wstring& path) {
    UniqueHKey key;
    if (Open(path, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD keys = 0;
    DWORD values = 0;
    return RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS &&
           keys == 0 && values == 0;
}

}  // namespace

LONG CreatePath(const std::wstring& path, DWORD* created) {
    *created = 0;
    size_t from = 0;
    while (from <= path.size()) {
        size_t end = path.find(L'\\', from);
        if (end == std::wstring::npos) end = path.size();
        UniqueHKey key;
        DWORD disposition = 0;
        const LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.substr(0, end).c_str(), 0, nullptr, 0,
                                            KEY_QUERY_VALUE | kView, nullptr, key.put(), &disposition);
        if (status != ERROR_SUCCESS) return status;
        if (disposition == REG_CREATED_NEW_KEY) ++*created;
        from = end + 1;
    }
    return ERROR_SUCCESS;
}

void RemoveEmptyLevels(const std::wstring& path, DWORD levels) {
    std::wstring level = path;
    for (DWORD i = 0; i < levels && !level.empty() && IsEmpty(level); ++i) {
        if (RegDeleteKeyExW(HKEY_LOCAL_MACHINE, level.c_str(), kView, 0) != ERROR_SUCCESS) return;
        level = Parent(level);
    }
}

std::optional<std::wstring> ReadText(const std::wstring& path, const wchar_t* name) {
    UniqueHKey key;
    if (Open(path, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    // The value may change size between the two reads; asking again settles it.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD bytes = 0;
        if (RegGetValueW(key.get(), nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1);
        bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        const LONG status = RegGetValueW(key.get(), nullptr, name, RRF_RT_REG_SZ, nullptr, text.data(), &bytes);
        if (status == ERROR_SUCCESS) return std::wstring(text.data());
        if (status != ERROR_MORE_DATA) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<DWORD> ReadNumber(const std::wstring& path, const wchar_t* name) {
    UniqueHKey key;
    if (Open(path, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD number = 0;
    DWORD bytes = sizeof(number);
    if (RegGetValueW(key.get(), nullptr, name, RRF_RT_REG_DWORD, nullptr, &number, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return number;
}

LONG WriteText(const std::wstring& path, const wchar_t* name, const std::wstring& text) {
    UniqueHKey key;
    LONG status = Open(path, KEY_SET_VALUE, &key);
    if (status != ERROR_SUCCESS) return status;
    return RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LONG WriteNumber(const std::wstring& path, const wchar_t* name, DWORD number) {
    UniqueHKey key;
    LONG status = Open(path, KEY_SET_VALUE, &key);
    if (status != ERROR_SUCCESS) return status;
    return RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
}

LONG DeleteValue(const std::wstring& path, const wchar_t* name) {
    UniqueHKey key;
    LONG status = Open(path, KEY_SET_VALUE, &key);
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    status = RegDeleteValueW(key.get(), name);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

}  // namespace OrvexWebAPI::InstallRegistry
