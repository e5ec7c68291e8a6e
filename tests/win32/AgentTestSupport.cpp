/*
 * Puts registry values, a last-update file and temporary folders into a known state for a test and
 * undoes the changes from destructors. The setting and last-update guards record what they find on
 * construction, before any setter runs, and keep "was absent" as a state of its own that is
 * restored by deleting. AgentEnvironment holds its guards as members, so they capture state before
 * SetUp and restore it after the test body, even when an assertion ended that early. The readers
 * at the end report a test failure for a missing property and answer a fallback, so the calling
 * test goes on.
 */
#include "AgentTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "SimulatorInterface.h"
#include "SimulatorSettings.h"
#include "framework/ExportedFunction.h"
#include "framework/Owners.h"
#include "platform/Registry.h"
#include "platform/Storage.h"
#include "script/Base64.h"

namespace AgentTesting {

using OrvexWebAPI::JSObject;
using OrvexWebAPI::UniqueHKey;

namespace {

// Copies byte by byte without a code page conversion, so the result is right for ASCII text only.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// An empty owner is the one sign of failure. Opening without create leaves a missing key missing,
// which lets ScopedSetting notice that it was not there.
UniqueHKey OpenSettingsKey(REGSAM access, bool create) {
    UniqueHKey key;
    const LONG status = create ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, OrvexWebAPI::kSettingsKey, 0, nullptr, 0, access,
                                                 nullptr, key.put(), nullptr)
                               : RegOpenKeyExW(HKEY_LOCAL_MACHINE, OrvexWebAPI::kSettingsKey, 0, access, key.put());
    if (status != ERROR_SUCCESS) key.reset();
    return key;
}

// Answers true when the key cannot be opened or queried, so that the caller deletes it only when
// it is proven empty.
bool SettingsKeyHasContent() {
    const UniqueHKey key = OpenSettingsKey(KEY_READ, false);
    DWORD subKeys = 0;
    DWORD values = 0;
    if (!key || RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                 nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return true;
    return subKeys != 0 || values != 0;
}

// No value means the file could not be opened; an existing empty file gives an empty string. The
// destructor needs that difference to choose between rewriting and deleting.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The assertion leaves only this function, so callers carry on after a failure. Binary mode keeps
// "\n" one byte, so saved content goes back unchanged.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

}  // namespace

// Turns every slash, so a build folder /b/sim and installs\both give Z:\b\sim\installs\both.
// GetModuleHandleW needs backslashes when it is given a path.
std::wstring SimulatorPath(const std::wstring& relative) {
    std::wstring path = L"Z:" + Widen(SIM_AGENT_DIR) + L"\\" + relative;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

// Asks for the size first, then for the data. savedType_ is set only once the data has been read,
// so it also tells the destructor that the value existed.
ScopedSetting::ScopedSetting(const wchar_t* valueName) : name_(valueName) {
    const UniqueHKey key = OpenSettingsKey(KEY_READ, false);
    keyExisted_ = static_cast<bool>(key);
    if (!key) return;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return;
    savedData_.resize(size);
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, savedData_.data(), &size) == ERROR_SUCCESS)
        savedType_ = type;
}

ScopedSetting::~ScopedSetting() {
    if (savedType_) {
        const UniqueHKey key = OpenSettingsKey(KEY_SET_VALUE, true);
        RegSetValueExW(key.get(), name_.c_str(), 0, *savedType_, savedData_.data(),
                       static_cast<DWORD>(savedData_.size()));
        return;
    }
    Remove();
    // With several guards over one key, the last to go finds it empty and deletes it; the earlier
    // ones still see the others' values and leave it.
    if (!keyExisted_ && !SettingsKeyHasContent()) RegDeleteKeyW(HKEY_LOCAL_MACHINE, OrvexWebAPI::kSettingsKey);
}

void ScopedSetting::SetText(const std::wstring& text) {
    const UniqueHKey key = OpenSettingsKey(KEY_SET_VALUE, true);
    ASSERT_TRUE(key);
    // The size of a REG_SZ value is in bytes and includes the terminator: L"ab" takes 6.
    ASSERT_EQ(RegSetValueExW(key.get(), name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

void ScopedSetting::SetDword(DWORD value) {
    const UniqueHKey key = OpenSettingsKey(KEY_SET_VALUE, true);
    ASSERT_TRUE(key);
    ASSERT_EQ(
        RegSetValueExW(key.get(), name_.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)),
        ERROR_SUCCESS);
}

void ScopedSetting::Remove() {
    const UniqueHKey key = OpenSettingsKey(KEY_SET_VALUE, false);
    if (key) RegDeleteValueW(key.get(), name_.c_str());
}

ScopedLastUpdate::ScopedLastUpdate() {
    const std::string base = OrvexWebAPI::Platform::GetBasePath();
    path_ = base + "lastUpdatewin32-ie";
    saved_ = ReadFile(path_);
    for (std::string folder = base.substr(0, base.size() - 1);
         GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
         folder = folder.substr(0, folder.find_last_of('\\'))) {
        createdFolders_.push_back(folder);
    }
    OrvexWebAPI::Platform::MakeDirectory(base, true);
}

ScopedLastUpdate::~ScopedLastUpdate() {
    if (saved_) {
        WriteFile(path_, *saved_);
        return;
    }
    Remove();
    // Deepest first, so that a parent is empty when its turn comes. RemoveDirectoryA refuses a
    // folder that still holds something.
    for (const std::string& folder : createdFolders_) RemoveDirectoryA(folder.c_str());
}

void ScopedLastUpdate::WriteSecondsAgo(int64_t seconds) {
    WriteFile(path_, std::to_string(static_cast<int64_t>(std::time(nullptr)) - seconds) + "\n");
}

void ScopedLastUpdate::Remove() { DeleteFileA(path_.c_str()); }

SimulatorProfile::SimulatorProfile() {
    // The process id keeps test processes running side by side apart. Two objects in one process
    // would share the key, and the first to go would delete it for both.
    const std::wstring profile = L"AgentAdapterTest-" + std::to_wstring(GetCurrentProcessId());
    keyPath_ = std::wstring(ZorSim::kAgentKey) + L"\\" + profile;
    SetEnvironmentVariableW(ZorSim::kProfileVariable, profile.c_str());
    // Process ids are reused, so a key left by an earlier run could carry old settings into this
    // one.
    RegDeleteTreeW(HKEY_CURRENT_USER, keyPath_.c_str());
    UniqueHKey key;
    RegCreateKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr);
}

SimulatorProfile::~SimulatorProfile() {
    RegDeleteTreeW(HKEY_CURRENT_USER, keyPath_.c_str());
    SetEnvironmentVariableW(ZorSim::kProfileVariable, nullptr);
}

void SimulatorProfile::SetDword(const wchar_t* name, DWORD value) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, keyPath_.c_str(), name, REG_DWORD, &value, sizeof(value)),
              ERROR_SUCCESS);
}

void SimulatorProfile::SetText(const wchar_t* name, const std::wstring& text) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, keyPath_.c_str(), name, REG_SZ, text.c_str(),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

TempFolder::TempFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + name;
    CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() {
    for (const std::wstring& file : files_) DeleteFileW(file.c_str());
    RemoveDirectoryW(path_.c_str());
}

void TempFolder::CopySimulator(const wchar_t* library, const wchar_t* fileName) {
    // Recorded before the copy, so that the destructor also deletes what a failed copy may leave.
    files_.push_back(path_ + L"\\" + fileName);
    ASSERT_TRUE(CopyFileW(SimulatorPath(library).c_str(), files_.back().c_str(), FALSE)) << GetLastError();
}

void AgentEnvironment::SetUp() {
    logLevel_.Remove();
    lastUpdate_.WriteSecondsAgo(60);
    simulator_.SetDword(ZorSim::kEventCount, 0);
}

std::wstring AgentEnvironment::UseInstall(const std::wstring& name, const wchar_t* fileName) {
    const std::wstring folder = SimulatorPath(L"installs\\" + name);
    installFolder_.SetText(folder);
    return folder + L"\\" + fileName;
}

// GetModuleHandleW neither loads the library nor adds a reference, so the count comes from the
// instance the adapter uses.
uint32_t SimulatorCallCount(const std::wstring& libraryPath, const char* exportName) {
    const HMODULE library = GetModuleHandleW(libraryPath.c_str());
    if (library == nullptr) {
        ADD_FAILURE() << "not loaded";
        return 0;
    }
    const auto count = OrvexWebAPI::ExportedFunction<SIM_CallCountFn>(library, "SIM_CallCount");
    return count != nullptr ? count(exportName) : 0;
}

// Checks HasProperty before reading, because Property creates a name that is not there. A missing
// property answers -1.
int32_t IntOf(JSObject& result, const char* key) {
    EXPECT_TRUE(result.HasProperty(key)) << key;
    if (!result.HasProperty(key)) return -1;
    EXPECT_EQ(result.Property(key).Kind(), JSObject::Int) << key;
    return result.Property(key).ToInt();
}

std::string TextOf(JSObject& result, const char* key) {
    EXPECT_TRUE(result.HasProperty(key)) << key;
    if (!result.HasProperty(key) || result.Property(key).Kind() != JSObject::String) return {};
    return result.Property(key).GetString();
}

std::vector<uint8_t> DecodedOf(JSObject& result, const char* key) {
    const std::string text = TextOf(result, key);
    return OrvexWebAPI::DecodeBase64(text.data(), text.size());
}

}  // namespace AgentTesting
