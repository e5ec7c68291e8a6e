#pragma once
// The agent simulator as the control meets it: libraries loaded by path,
// exports bound by name, settings through the simulator's registry key under
// a profile of this process's own, so that other test programs' settings
// stay out.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimulatorInterface.h"
#include "SimulatorSettings.h"
#include "agent/AgentLibrary.h"
#include "framework/Owners.h"

namespace SimulatorTesting {

// A file of the simulator's build folder, as a Windows path.
std::string LibraryPath(const char* file);

struct Agent {
#define ZORSIM_TEST_SLOT(name, parameters) name##Fn name = nullptr;
    TAV_AGENT_EXPORTS(ZORSIM_TEST_SLOT)
#undef ZORSIM_TEST_SLOT
    SIM_CallCountFn callCount = nullptr;
    SIM_ResetFn reset = nullptr;

    void BindAll(HMODULE library);
};

std::wstring ProfileName();
std::wstring ProfileKeyPath();
std::wstring TempFilePath(const wchar_t* name);
std::vector<std::string> ReadLines(const std::wstring& path);

// tav.dll under this process's profile, reset before each test, with the
// settings written through the helpers.
class AgentSimulatorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Frees the library and loads it again: the device's memory is gone, its
    // settings stay.
    void Reload();

    void SetDword(const wchar_t* name, DWORD value);
    void SetText(const wchar_t* name, const std::wstring& value);
    void SetBinary(const wchar_t* name, const std::vector<uint8_t>& value);
    void Remove(const wchar_t* name);
    // The value's type and bytes, or false when there is none.
    bool Read(const wchar_t* name, DWORD& type, std::vector<uint8_t>& value);

    std::wstring TempFile(const wchar_t* name);

    uint32_t StartInstance(const char* app, TavEventCallback3 callback = nullptr, void* context = nullptr);

    OrvexWebAPI::UniqueHKey key_;
    OrvexWebAPI::UniqueModule library_;
    Agent agent_;
    std::vector<std::wstring> files_;
};

}  // namespace SimulatorTesting
