// zorsim-updater: what the device maker's updater leaves behind, for a
// machine that has the simulated devices but no updater. Until a run is
// recorded the control answers every agent call with 17 (the update is
// overdue), and until the user's opt-in is recorded isUpdaterPromptRequired
// answers true.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <string>

#include "framework/Owners.h"
#include "platform/Storage.h"
#include "platform/UpdaterFiles.h"

namespace {

using OrvexWebAPI::UniqueFile;
namespace Platform = OrvexWebAPI::Platform;

constexpr char kUsage[] =
    "usage: zorsim-updater run | optin | status\n"
    "  run     records a run of the updater now, for the current user: agent calls no longer answer 17\n"
    "  optin   records the user's opt-in to the updater: isUpdaterPromptRequired answers false\n"
    "  status  prints the last run recorded and whether an opt-in is recorded\n";

std::string LastUpdatePath() {
    return Platform::GetBasePath() + OrvexWebAPI::kLastUpdatePrefix + OrvexWebAPI::kPagePlatformName;
}

std::string OptInPath() { return Platform::GetBasePath() + OrvexWebAPI::kOptInMarker; }

// Replaces the file whole: the control may read it at any moment, and reads
// only as far as the number goes.
void WriteText(const std::string& path, const std::string& text) {
    const UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size())
        throw std::runtime_error("cannot write " + path);
}

std::string Now() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

int RecordRun() {
    Platform::MakeDirectory(Platform::GetBasePath(), true);
    WriteText(LastUpdatePath(), Now() + "\n");
    std::printf("recorded a run of the updater now in %s\n", LastUpdatePath().c_str());
    return 0;
}

int RecordOptIn() {
    Platform::MakeDirectory(Platform::GetBasePath() + OrvexWebAPI::kOptInFolder, true);
    WriteText(OptInPath(), Now() + "\n");
    std::printf("recorded the opt-in in %s\n", OptInPath().c_str());
    return 0;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

int Status() {
    std::string last = "none";
    const UniqueFile file(CreateFileA(LastUpdatePath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
        char text[64] = {};
        DWORD got = 0;
        if (ReadFile(file.get(), text, sizeof text - 1, &got, nullptr)) last = std::string(text, got);
        while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
    }
    std::printf("last run: %s (now %s)\nopt-in: %s\n", last.c_str(), Now().c_str(),
                Exists(OptInPath()) ? "recorded" : "none");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        if (std::strcmp(argv[1], "run") == 0) return RecordRun();
        if (std::strcmp(argv[1], "optin") == 0) return RecordOptIn();
        if (std::strcmp(argv[1], "status") == 0) return Status();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorsim-updater: %s\n", error.what());
        return 1;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
