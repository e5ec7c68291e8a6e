#pragma once
// The surroundings an agent adapter meets, prepared for one test and put
// back afterwards: the control's settings in the machine hive, the updater's
// last-update file, the simulator's settings and an install folder holding
// simulator libraries.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/JSObject.h"

namespace AgentTesting {

// Windows path of a file or folder below the simulator's build folder, e.g.
// SimulatorPath(L"installs\\both").
std::wstring SimulatorPath(const std::wstring& relative);

// One value under HKLM\Software\Orvex\Services\ZOR, restored (or removed)
// when the object goes.
class ScopedSetting {
public:
    explicit ScopedSetting(const wchar_t* valueName);
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;
    ~ScopedSetting();

    void SetText(const std::wstring& text);
    void SetDword(DWORD value);
    void Remove();

private:
    std::wstring name_;
    bool keyExisted_ = false;
    std::optional<DWORD> savedType_;
    std::vector<BYTE> savedData_;
};

// The updater's last-update file of "win32-ie", restored when the object goes.
class ScopedLastUpdate {
public:
    ScopedLastUpdate();
    ScopedLastUpdate(const ScopedLastUpdate&) = delete;
    ScopedLastUpdate& operator=(const ScopedLastUpdate&) = delete;
    ~ScopedLastUpdate();

    void WriteSecondsAgo(int64_t seconds);
    void Remove();

private:
    std::string path_;
    std::vector<std::string> createdFolders_;
    std::optional<std::string> saved_;
};

// The simulator's settings for this process alone (a profile of its own).
class SimulatorProfile {
public:
    SimulatorProfile();
    SimulatorProfile(const SimulatorProfile&) = delete;
    SimulatorProfile& operator=(const SimulatorProfile&) = delete;
    ~SimulatorProfile();

    void SetDword(const wchar_t* name, DWORD value);
    void SetText(const wchar_t* name, const std::wstring& text);

private:
    std::wstring keyPath_;
};

// An empty folder in the temporary folder, removed with what it holds.
class TempFolder {
public:
    explicit TempFolder(const std::wstring& name);
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::wstring& path() const { return path_; }
    // Copies a simulator library here under fileName.
    void CopySimulator(const wchar_t* library, const wchar_t* fileName);

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
};

// Calls of exportName counted by the simulator loaded from libraryPath; the
// library must be loaded (by the adapter under test).
uint32_t SimulatorCallCount(const std::wstring& libraryPath, const char* exportName);

// An install folder pointing at one of the simulator's prepared folders, a
// fresh last update, logging off, simulator settings of this process only,
// no simulated events.
class AgentEnvironment : public ::testing::Test {
protected:
    void SetUp() override;

    // Install folder installs\<name>; answers the path of fileName in it.
    std::wstring UseInstall(const std::wstring& name, const wchar_t* fileName = L"tav.dll");

    ScopedSetting installFolder_{L"FILELOCALE"};
    ScopedSetting logLevel_{L"ZorPluginLogLevel"};
    ScopedLastUpdate lastUpdate_;
    SimulatorProfile simulator_;
};

// Reads a property that must be there.
int32_t IntOf(OrvexWebAPI::JSObject& result, const char* key);
std::string TextOf(OrvexWebAPI::JSObject& result, const char* key);
std::vector<uint8_t> DecodedOf(OrvexWebAPI::JSObject& result, const char* key);

}  // namespace AgentTesting
