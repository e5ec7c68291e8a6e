#pragma once
// The control's settings: read-only values under one key of the machine hive.
#include <windows.h>

#include <cstdint>

namespace OrvexWebAPI {

constexpr wchar_t kSettingsKey[] = L"Software\\Orvex\\Services\\ZOR";
constexpr wchar_t kInstallFolderValue[] = L"FILELOCALE";
constexpr wchar_t kLogLevelValue[] = L"ZorPluginLogLevel";

// The readers open the key with KEY_READ and no forced view (a 32-bit
// process reads the 32-bit view). They keep no state and never throw.
namespace ZORRegistry {

// A value of at most four bytes, of any type, as a little-endian number
// (missing upper bytes read as zero); -1 on any failure.
int32_t ReadRegDword(HKEY root, const wchar_t* subKey, const wchar_t* valueName);

// A REG_SZ or REG_EXPAND_SZ value (not expanded) into buffer. On entry
// *length is the buffer's capacity in bytes; on success it is the count of
// characters before the stored terminator, and the text is terminated even
// when stored without one (the value then needs room for it). 0 on success,
// -1 on failure (length and buffer then unspecified).
int32_t ReadRegString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, wchar_t* buffer, uint32_t* length);

}  // namespace ZORRegistry
}  // namespace OrvexWebAPI
