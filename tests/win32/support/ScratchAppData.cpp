/*
 * Creates one scratch folder per process on first use, with the process id in its name, and
 * redirects the "AppData" variable into it; both accessors share that static object, whose
 * destructor deletes the tree.
 */
#include "support/ScratchAppData.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

namespace ZorTest {

namespace {
struct Scratch {
    Scratch() {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        root = std::string(temp) + "zor-scratch-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(root.c_str(), nullptr);
        SetEnvironmentVariableA("AppData", (root + "\\Profile\\AppData\\Roaming").c_str());
        base = root + "\\Profile\\AppData\\LocalLow\\Orvex\\webapi\\";
    }
    ~Scratch() {
        // The error_code overload reports a failed removal here instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
    std::string base;
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}
}  // namespace

const std::string& ScratchBasePath() { return TheScratch().base; }
const std::string& ScratchRoot() { return TheScratch().root; }

}  // namespace ZorTest
