#include "support/ChildMode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

namespace ZorTest {

namespace {
constexpr char kChildFlag[] = "--zor-child=";

std::map<std::string, ChildBody>& ChildModes() {
    static std::map<std::string, ChildBody> modes;
    return modes;
}

// The mode named on this process's command line, or empty.
std::string RequestedMode() {
    const std::string line = GetCommandLineA();
    const size_t at = line.find(kChildFlag);
    if (at == std::string::npos) return std::string();
    const size_t begin = at + sizeof(kChildFlag) - 1;
    return line.substr(begin, line.find_first_of(" \t\"", begin) - begin);
}

// Runs before any test: the earliest point at which all of the program is set up.
class ChildModeEnvironment : public testing::Environment {
public:
    void SetUp() override {
        const std::string name = RequestedMode();
        if (name.empty()) return;
        const auto mode = ChildModes().find(name);
        const int code = mode == ChildModes().end() ? 99 : mode->second();
        std::fflush(nullptr);
        ExitProcess(static_cast<UINT>(code));
    }
};
}  // namespace

bool RegisterChildMode(const char* name, ChildBody body) {
    if (ChildModes().empty()) {
        // GoogleTest owns the environments it is given.
        testing::AddGlobalTestEnvironment(std::make_unique<ChildModeEnvironment>().release());
    }
    ChildModes()[name] = body;
    return true;
}

std::wstring ChildModeCommandLine(const char* name) {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(program) + L"\" --gtest_brief=1 --zor-child=";
    for (const char* c = name; *c != '\0'; ++c) line += static_cast<wchar_t>(*c);
    return line;
}

DebugCapture CaptureChildMode(const char* name, DWORD timeoutMilliseconds) {
    return CaptureDebugOutput(ChildModeCommandLine(name), timeoutMilliseconds);
}

}  // namespace ZorTest
