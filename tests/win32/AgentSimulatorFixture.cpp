/*
 * Loads the simulated agent's tav.dll for each test, binds its exports to typed pointers and
 * writes its settings to a registry key private to this process. SetUp names the profile in the
 * environment, makes the key, loads the library and resets the simulator; the setting helpers then
 * write through the open key_. The pointers in agent_ are valid only while library_ holds the
 * module, so both have to be renewed together. TearDown closes the key, then deletes it and the
 * temporary files.
 */
#include "AgentSimulatorFixture.h"

#include <cstdio>

#include "UniqueCFile.h"
#include "framework/ExportedFunction.h"

namespace SimulatorTesting {

std::string LibraryPath(const char* file) {
    std::string path = std::string("Z:") + SIM_AGENT_DIR + "/" + file;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

void Agent::BindAll(HMODULE library) {
// The list that declares the slots in Agent also fills them here, so a slot and its export cannot
// get out of step.
#define ZORSIM_TEST_BIND(name, parameters) name = OrvexWebAPI::ExportedFunction<name##Fn>(library, #name);
    TAV_AGENT_EXPORTS(ZORSIM_TEST_BIND)
#undef ZORSIM_TEST_BIND
    callCount = OrvexWebAPI::ExportedFunction<SIM_CallCountFn>(library, "SIM_CallCount");
    reset = OrvexWebAPI::ExportedFunction<SIM_ResetFn>(library, "SIM_Reset");
}

std::wstring ProfileName() { return L"AgentSimulatorTest-" + std::to_wstring(GetCurrentProcessId()); }

std::wstring ProfileKeyPath() { return std::wstring(ZorSim::kAgentKey) + L"\\" + ProfileName(); }

std::wstring TempFilePath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"AgentSimulatorTest-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
}

// A missing file gives no lines, and text after the last line feed is left out: of two lines where
// the second lacks its line feed, only the first is returned.
std::vector<std::string> ReadLines(const std::wstring& path) {
    std::vector<std::string> lines;
    const UniqueCFile file(_wfopen(path.c_str(), L"rb"));
    if (!file) return lines;
    std::string text;
    char chunk[512];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0) text.append(chunk, read);
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void AgentSimulatorFixture::SetUp() {
    ASSERT_TRUE(SetEnvironmentVariableW(ZorSim::kProfileVariable, ProfileName().c_str()));
    // Removes what an earlier process with the same id may have left behind.
    RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKeyPath().c_str());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, ProfileKeyPath().c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, key_.put(), nullptr),
              ERROR_SUCCESS);
    library_.reset(LoadLibraryA(LibraryPath("tav.dll").c_str()));
    ASSERT_TRUE(library_) << LibraryPath("tav.dll");
    agent_.BindAll(library_.get());
    ASSERT_NE(agent_.reset, nullptr);
    agent_.reset();
}

void AgentSimulatorFixture::TearDown() {
    // TearDown also runs after a failed SetUp or a test that let go of its library, when the
    // pointer is null.
    if (agent_.reset != nullptr) agent_.reset();
    key_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKeyPath().c_str());
    for (const std::wstring& file : files_) DeleteFileW(file.c_str());
}

void AgentSimulatorFixture::Reload() {
    agent_ = Agent{};
    library_.reset();
    // Freeing only drops one reference. Were the module still loaded, the next load would return
    // it with its old memory.
    ASSERT_EQ(GetModuleHandleA(LibraryPath("tav.dll").c_str()), nullptr) << "still loaded";
    library_.reset(LoadLibraryA(LibraryPath("tav.dll").c_str()));
    ASSERT_TRUE(library_);
    agent_.BindAll(library_.get());
}

void AgentSimulatorFixture::SetDword(const wchar_t* name, DWORD value) {
    ASSERT_EQ(RegSetValueExW(key_.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)),
              ERROR_SUCCESS);
}

void AgentSimulatorFixture::SetText(const wchar_t* name, const std::wstring& value) {
    // The size counts the closing zero: "ab" is three characters, six bytes.
    ASSERT_EQ(RegSetValueExW(key_.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

void AgentSimulatorFixture::SetBinary(const wchar_t* name, const std::vector<uint8_t>& value) {
    ASSERT_EQ(RegSetValueExW(key_.get(), name, 0, REG_BINARY, value.data(), static_cast<DWORD>(value.size())),
              ERROR_SUCCESS);
}

void AgentSimulatorFixture::Remove(const wchar_t* name) { RegDeleteValueW(key_.get(), name); }

bool AgentSimulatorFixture::Read(const wchar_t* name, DWORD& type, std::vector<uint8_t>& value) {
    DWORD size = 0;
    // The first call has no buffer and gets only the type and the size, to which the vector is
    // then fitted.
    if (RegQueryValueExW(key_.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    value.resize(size);
    return RegQueryValueExW(key_.get(), name, nullptr, &type, value.data(), &size) == ERROR_SUCCESS;
}

std::wstring AgentSimulatorFixture::TempFile(const wchar_t* name) {
    files_.push_back(TempFilePath(name));
    DeleteFileW(files_.back().c_str());
    return files_.back();
}

uint32_t AgentSimulatorFixture::StartInstance(const char* app, TavEventCallback3 callback, void* context) {
    uint32_t instance = 0;
    EXPECT_EQ(agent_.TAV3_StartInstance(app, callback, context, &instance), kTavOk) << app;
    return instance;
}

}  // namespace SimulatorTesting
