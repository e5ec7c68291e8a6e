/*
 * Reads the simulator's settings from one registry key into a Settings value. SettingsKeyPath
 * chooses the key, and ReadSettings opens it once and fetches each value through RegistryKey. A
 * missing key or value, or one of the wrong type, is no error: numbers take the fallback passed
 * in, texts become empty, and Binary reports the absence so that the caller can supply a default.
 */
#include "SettingsReader.h"

#include <windows.h>

#include "SimulatorSettings.h"
#include "TextConversion.h"
#include "framework/Owners.h"

namespace {

class RegistryKey {
public:
    // A key that cannot be opened leaves key_ empty; the getters test for that and answer as if
    // the value were missing.
    explicit RegistryKey(const std::wstring& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            key_.reset(key);
        }
    }

    uint32_t Dword(const wchar_t* name, uint32_t fallback) const {
        DWORD value = 0;
        DWORD size = sizeof(value);
        if (!key_ ||
            RegGetValueW(key_.get(), nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
            return fallback;
        }
        return value;
    }

    // The registry counts bytes and includes the terminating NUL: "ab" arrives as 6 bytes, becomes
    // 3 characters and is cut at the NUL to 2.
    std::wstring Text(const wchar_t* name) const {
        std::vector<uint8_t> bytes = Read(name, RRF_RT_REG_SZ);
        std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
        if (!text.empty()) {
            CopyMemory(&text[0], bytes.data(), text.size() * sizeof(wchar_t));
        }
        const size_t end = text.find(L'\0');
        if (end != std::wstring::npos) {
            text.resize(end);
        }
        return text;
    }

    // Tells a missing value from an empty one: a value of no bytes answers true with bytes
    // emptied, so event data set to nothing is not replaced by the default.
    bool Binary(const wchar_t* name, std::vector<uint8_t>& bytes) const {
        DWORD size = 0;
        if (!key_ ||
            RegGetValueW(key_.get(), nullptr, name, RRF_RT_REG_BINARY, nullptr, nullptr, &size) != ERROR_SUCCESS) {
            return false;
        }
        bytes = Read(name, RRF_RT_REG_BINARY);
        return true;
    }

private:
    // Asks for the size first, then for the data. A value that grew in between makes the second
    // call fail and gives an empty result.
    std::vector<uint8_t> Read(const wchar_t* name, DWORD type) const {
        DWORD size = 0;
        if (!key_ || RegGetValueW(key_.get(), nullptr, name, type, nullptr, nullptr, &size) != ERROR_SUCCESS) {
            return {};
        }
        std::vector<uint8_t> bytes(size);
        if (size == 0 || RegGetValueW(key_.get(), nullptr, name, type, nullptr, bytes.data(), &size) != ERROR_SUCCESS) {
            return {};
        }
        // The second call may deliver fewer bytes than the first announced.
        bytes.resize(size);
        return bytes;
    }

    OrvexWebAPI::UniqueHKey key_;
};

}  // namespace

std::wstring SettingsKeyPath() {
    std::wstring path = ZorSim::kAgentKey;
    const DWORD size = GetEnvironmentVariableW(ZorSim::kProfileVariable, nullptr, 0);
    // This size includes the NUL, so 0 means not set and 1 means set but empty.
    if (size <= 1) {
        return path;
    }
    std::wstring profile(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(ZorSim::kProfileVariable, &profile[0], size);
    // On success the length leaves out the NUL: "demo" gives size 5, then length 4. A length of
    // size or more means the variable grew between the calls, and the agent key is used.
    if (length > 0 && length < size) {
        path += L'\\';
        path.append(profile, 0, length);
    }
    return path;
}

Settings ReadSettings(const std::wstring& keyPath) {
    Settings settings;
    settings.keyPath = keyPath;
    const RegistryKey key(settings.keyPath);
    settings.generation = key.Dword(ZorSim::kGeneration, ZorSim::kDefaultGeneration);
    settings.failExport = Utf8FromWide(key.Text(ZorSim::kFailExport).c_str());
    settings.failStatus = static_cast<TavStatus>(key.Dword(ZorSim::kFailStatus, ZorSim::kDefaultFailStatus));
    settings.eventDelayMs = key.Dword(ZorSim::kEventDelayMs, ZorSim::kDefaultEventDelayMs);
    settings.eventCount = key.Dword(ZorSim::kEventCount, ZorSim::kDefaultEventCount);
    if (!key.Binary(ZorSim::kEventData, settings.eventData)) {
        // The 1 taken off is the literal's NUL, leaving 13 bytes.
        settings.eventData.assign(ZorSim::kDefaultEventData,
                                  ZorSim::kDefaultEventData + sizeof(ZorSim::kDefaultEventData) - 1);
    }
    // Keeps the low byte only: 0x102 becomes 2.
    settings.eventSource = static_cast<uint8_t>(key.Dword(ZorSim::kEventSource, ZorSim::kDefaultEventSource));
    settings.eventNumbered = key.Dword(ZorSim::kEventNumbered, 0) != 0;
    settings.eventDuringRegistration = key.Dword(ZorSim::kEventDuringRegistration, 0) != 0;
    settings.journal = key.Text(ZorSim::kJournal);

    settings.pumpMessagesIn = Utf8FromWide(key.Text(ZorSim::kPumpMessagesIn).c_str());
    settings.installDelayMs = key.Dword(ZorSim::kInstallDelayMs, 0);
    return settings;
}
