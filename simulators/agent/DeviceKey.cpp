/*
 * Keeps the key as a binary registry value under the current user and creates it on first use.
 * LoadDeviceKey takes the named mutex before it opens the settings key, so reading, making and
 * storing are one step to other processes. Its locals rely on their order: in reverse, the
 * registry key closes, the mutex is released, and then its handle is closed.
 */
#include "DeviceKey.h"

#include <windows.h>

#include <utility>

#include "Cng.h"
#include "SimulatorInterface.h"
#include "SimulatorSettings.h"
#include "framework/Owners.h"

namespace {

// Serialises first use across the processes of one prefix: two processes
// making a key at once would each seal with their own, and the later store
// would orphan the other's tokens.
constexpr wchar_t kKeyMutexName[] = L"ZorSimAgentDeviceKey";

struct MutexTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { CloseHandle(h); }
};
using UniqueMutex = OrvexWebAPI::UniqueHandle<MutexTraits>;

class HeldMutex {
public:
    explicit HeldMutex(HANDLE mutex) : mutex_(mutex) {
        const DWORD waited = WaitForSingleObject(mutex_, INFINITE);
        // An abandoned mutex, whose owner ended without releasing it, is still acquired by this
        // wait. Going on is fine because the value is read afresh afterwards.
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    HeldMutex(const HeldMutex&) = delete;
    HeldMutex& operator=(const HeldMutex&) = delete;
    ~HeldMutex() {
        if (held_) ReleaseMutex(mutex_);
    }
    bool Held() const { return held_; }

private:
    HANDLE mutex_;
    bool held_ = false;
};

TavStatus ReadOrMakeKey(HKEY settings, SecretBytes& key) {
    SecretBytes bytes(ZorSim::kDeviceKeySize);
    DWORD type = REG_NONE;
    auto size = static_cast<DWORD>(bytes.size());
    const LSTATUS read = RegQueryValueExW(settings, ZorSim::kDeviceKey, nullptr, &type, bytes.data(), &size);
    // Only a missing value leads to a new key. One of another type or size, including one too long
    // for the buffer, is refused and left as it is.
    if (read == ERROR_FILE_NOT_FOUND) {
        FillRandom(bytes.data(), bytes.size());
        if (RegSetValueExW(settings, ZorSim::kDeviceKey, 0, REG_BINARY, bytes.data(),
                           static_cast<DWORD>(bytes.size())) != ERROR_SUCCESS) {
            return ZorSim::kStatusDeviceKeyUnusable;
        }
    } else if (read != ERROR_SUCCESS || type != REG_BINARY || size != ZorSim::kDeviceKeySize) {
        return ZorSim::kStatusDeviceKeyUnusable;
    }
    // Reached only when the registry holds the same bytes, so no caller gets a key that was not
    // stored.
    key = std::move(bytes);
    return kTavOk;
}

}  // namespace

TavStatus LoadDeviceKey(const std::wstring& keyPath, SecretBytes& key) {
    const UniqueMutex mutex(CreateMutexW(nullptr, FALSE, kKeyMutexName));
    if (!mutex) {
        return ZorSim::kStatusDeviceKeyUnusable;
    }
    const HeldMutex held(mutex.get());
    if (!held.Held()) {
        return ZorSim::kStatusDeviceKeyUnusable;
    }
    OrvexWebAPI::UniqueHKey settings;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                        settings.put(), nullptr) != ERROR_SUCCESS) {
        return ZorSim::kStatusDeviceKeyUnusable;
    }
    return ReadOrMakeKey(settings.get(), key);
}
