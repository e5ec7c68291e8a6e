/*
 * Reads single number and text values from the registry for the control's settings. Each reader
 * checks its arguments, opens the key for this one call, queries the value and folds every failure
 * into -1 after a trace. The key closes with its owner on each return path.
 */
#include "platform/Registry.h"

#include "framework/Owners.h"
#include "platform/DebugLog.h"

namespace OrvexWebAPI {
namespace ZORRegistry {

namespace {
bool OpenSettings(HKEY root, const wchar_t* subKey, UniqueHKey& key) {
    return RegOpenKeyExW(root, subKey, 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

// Characters of the text the value holds, terminating it in place; -1 when
// a value stored without its terminator leaves no room for one.
int64_t TerminateText(wchar_t* buffer, DWORD bytes, uint32_t capacity) {
    const DWORD units = bytes / sizeof(wchar_t);
    // A stored terminator is not counted: "abc" with its terminator is 8 bytes, 4 units, and gives
    // 3.
    if (units > 0 && buffer[units - 1] == L'\0') return units - 1;
    // Three units without a terminator need (3 + 1) * 2 = 8 bytes, so a capacity of 6 fails. The
    // sum is done in 64 bits so that it cannot wrap.
    if ((static_cast<uint64_t>(units) + 1) * sizeof(wchar_t) > capacity) return -1;
    buffer[units] = L'\0';
    return units;
}
}  // namespace

int32_t ReadRegDword(HKEY root, const wchar_t* subKey, const wchar_t* valueName) {
    if (root == nullptr || subKey == nullptr || valueName == nullptr) {
        DevTrace("ZORRegistry:ReadRegDword: invalid input\n");
        return -1;
    }
    UniqueHKey key;
    if (!OpenSettings(root, subKey, key)) {
        DevTrace("ZORRegistry:ReadRegDword: OpenKey not done\n");
        return -1;
    }
    // Zeroed beforehand because a shorter value fills only its own bytes. One longer than four
    // bytes makes the query fail.
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExW(key.get(), valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS) {
        DevTrace("ZORRegistry:ReadRegDword: QueryValue not done\n");
        return -1;
    }
    return static_cast<int32_t>(value);
}

int32_t ReadRegString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, wchar_t* buffer, uint32_t* length) {
    if (root == nullptr || subKey == nullptr || valueName == nullptr || buffer == nullptr || length == nullptr) {
        DevTrace("ZORRegistry:ReadRegString: invalid input\n");
        return -1;
    }
    UniqueHKey key;
    if (!OpenSettings(root, subKey, key)) {
        DevTrace("ZORRegistry:ReadRegString: OpenKey not done\n");
        return -1;
    }
    const uint32_t capacity = *length;
    DWORD type = REG_NONE;
    // In and out: the buffer's size going in, the bytes stored coming back. A value larger than
    // the buffer fails the query and is not cut.
    DWORD bytes = capacity;
    const LSTATUS status =
        RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    if (status != ERROR_SUCCESS) {
        DevTrace("ZORRegistry:ReadRegString: GetValue not done (%X)\n", static_cast<unsigned>(status));
        return -1;
    }
    // Checked after the read, so a value of another type may already have overwritten the buffer
    // when -1 is returned.
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        DevTrace("ZORRegistry:ReadRegString: bad value type (%d)\n", static_cast<int>(type));
        return -1;
    }
    const int64_t characters = TerminateText(buffer, bytes, capacity);
    if (characters < 0) {
        DevTrace("ZORRegistry:ReadRegString: no room for the terminator\n");
        return -1;
    }
    *length = static_cast<uint32_t>(characters);
    return 0;
}

}  // namespace ZORRegistry
}  // namespace OrvexWebAPI
