// The sandboxed storage on real files below a private "AppData".
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "control/PluginException.h"
#include "platform/Storage.h"
#include "platform/UpdaterPrompt.h"
#include "support/ChildMode.h"
#include "support/ScratchAppData.h"

using namespace OrvexWebAPI;
using OrvexWebAPI::ZOR::CPluginException;
namespace fs = std::filesystem;

namespace {

// The exact message of the base-path check. Comparing with it tells a refusal apart from an
// operation that ran and then failed on the disk.
const char kOutside[] = "Platform operation attempted outside of base path";

// True for files and folders alike.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Creates the parent folders first and replaces an existing file. Binary mode keeps the content
// byte for byte, so the default is a file of exactly one byte.
void PlaceFile(const std::string& path, const std::string& content = "x") {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

class StorageTest : public testing::Test {
protected:
    void SetUp() override {
        base_ = ZorTest::ScratchBasePath();
        // base_ ends in a backslash, so names are appended to it directly. The folder carries the
        // running test's name, which keeps tests apart, and it is removed beforehand as well in
        // case an aborted run left it behind.
        folder_ = base_ + test_info_name();
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string test_info_name() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

    std::string base_;
    std::string folder_;  // a folder of the test's own inside the base folder; not created
};

// The message of the runtime error that work throws, or "" when it throws none.
std::string RuntimeErrorOf(const std::function<void()>& work) {
    // Only runtime errors become text. Any other exception passes through and fails the test that
    // called.
    try {
        work();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return std::string();
}

TEST_F(StorageTest, BaseFolderLiesBesideRoaming) {
    char appData[MAX_PATH] = {};
    GetEnvironmentVariableA("AppData", appData, MAX_PATH);
    const std::string profile = ZorTest::ScratchRoot() + "\\Profile\\AppData";
    // Checks the starting point first: the base folder is derived by replacing the last part of
    // this value, "Roaming", with "LocalLow\Orvex\webapi\".
    ASSERT_EQ(std::string(appData), profile + "\\Roaming");
    EXPECT_EQ(Platform::GetBasePath(), profile + "\\LocalLow\\Orvex\\webapi\\");
}

TEST_F(StorageTest, OnlyPathsInsideTheBaseFolderPass) {
    // The base folder without its final backslash, used to show that the comparison includes that
    // backslash.
    const std::string unslashed = base_.substr(0, base_.size() - 1);
    struct Case {
        std::string path;
        bool inside;
    };
    // Paths are judged after ".." is resolved: "ZOR_tokens\..\token" ends up in the base folder
    // and passes, while one more ".." leaves it and fails. The case with "2" appended, a folder
    // "webapi2", shows why the final backslash matters: a plain prefix match without it would let
    // this neighbour in.
    const Case cases[] = {
        {base_, true},
        {base_ + "ZOR_tokens\\origin\\token", true},
        {base_ + "ZOR_tokens\\..\\token", true},
        {base_ + "ZOR_tokens/origin", true},
        {unslashed, false},
        {unslashed + "2\\token", false},
        {base_ + "..\\..\\token", false},
        {base_ + "ZOR_tokens\\..\\..\\token", false},
        {"relative\\token", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RuntimeErrorOf([&] { Platform::CheckInsideBasePath(c.path); }), c.inside ? "" : kOutside);
    }
}

TEST_F(StorageTest, EveryOperationRefusesOutsidePathsBeforeTouchingTheDisk) {
    // A real file outside the base folder that the climbing path does reach. An operation that
    // skipped the check would therefore leave a trace on disk.
    const std::string victim = ZorTest::ScratchRoot() + "\\victim";
    PlaceFile(victim + "\\file");
    // From the base folder up through webapi, Orvex, LocalLow, AppData and Profile.
    const std::string climbing = base_ + "..\\..\\..\\..\\..\\victim";
    std::unique_ptr<uint8_t[]> data;
    std::vector<std::string> names;
    const uint8_t byte = 1;
    // FindFile appears twice because either argument can lead outside: once the folder, and once
    // the name below a valid folder.
    const std::function<void()> operations[] = {
        [&] { Platform::MakeDirectory(climbing + "\\made", true); },
        [&] { Platform::RemoveFile(climbing + "\\file"); },
        [&] { Platform::ListDirectory(climbing, names); },
        [&] { Platform::FindFile(climbing, "file"); },
        [&] { Platform::FindFile(base_, "..\\..\\..\\..\\..\\victim\\file"); },
        [&] { Platform::ReadWholeFile(climbing + "\\file", data); },
        [&] { Platform::WriteWholeFile(climbing + "\\file", &byte, 1); },
        [&] { Platform::WriteWholeFile(climbing + "\\new", &byte, 1); },
    };
    for (size_t i = 0; i < std::size(operations); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RuntimeErrorOf(operations[i]), kOutside);
    }
    // After all the refusals the disk must look as before: the file is still there with its one
    // byte, and neither the new folder nor the new file exists.
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(fs::file_size(victim + "\\file"), 1u);
    EXPECT_FALSE(Exists(victim + "\\made"));
    EXPECT_FALSE(Exists(victim + "\\new"));
}

TEST_F(StorageTest, MakeDirectoryCreatesTheMissingAncestors) {
    // Removes the base folder itself, so MakeDirectory has to create that and its parents too, not
    // just the last level.
    fs::remove_all(base_);
    ASSERT_FALSE(Exists(base_));
    Platform::MakeDirectory(base_ + "ZOR_tokens", true);
    EXPECT_TRUE(fs::is_directory(base_ + "ZOR_tokens"));

    Platform::MakeDirectory(folder_ + "\\a\\b\\", true);
    EXPECT_TRUE(fs::is_directory(folder_ + "\\a\\b"));
    // A folder that already exists is no error; an exception here would fail the test.
    Platform::MakeDirectory(folder_ + "\\a\\b", true);

    // A file in the way fails both as a parent and as the target itself, so an existing name is
    // accepted only if it is a folder.
    PlaceFile(folder_ + "\\file");
    EXPECT_EQ(RuntimeErrorOf([&] { Platform::MakeDirectory(folder_ + "\\file\\sub", true); }),
              "Failed to create directory");
    EXPECT_EQ(RuntimeErrorOf([&] { Platform::MakeDirectory(folder_ + "\\file", true); }), "Failed to create directory");
}

// A folder served as the share \\localhost\NAME. Wine serves \\SERVER\SHARE
// from the prefix's folder dosdevices\unc\SERVER\SHARE, reached here through
// its drive Z: (the Unix root).
class LocalShare {
public:
    LocalShare() {
        const char* prefix = std::getenv("WINEPREFIX");
        // Without a Wine prefix the public folder stays empty. The test asserts on that, and the
        // destructor has nothing to remove.
        if (prefix == nullptr) return;
        std::string servers = std::string("Z:") + prefix + "\\dosdevices\\unc";
        std::replace(servers.begin(), servers.end(), '/', '\\');
        // The process id keeps two runs at the same time from using the same share.
        const std::string name = "zor-share-" + std::to_string(GetCurrentProcessId());
        // Goes from the outside in and notes only what it created, so a server folder that was
        // there before survives the cleanup. The loop variable hides the member of the same name,
        // which is set only after the loop.
        for (const std::string& folder : {servers, servers + "\\localhost", servers + "\\localhost\\" + name}) {
            if (!fs::is_directory(folder) && fs::create_directory(folder)) made_.push_back(folder);
        }
        folder = servers + "\\localhost\\" + name;
        unc = "\\\\localhost\\" + name;
    }
    ~LocalShare() {
        // The overload with an error code keeps remove_all from throwing out of the destructor.
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
        // Innermost first, the reverse of creation. RemoveDirectoryA deletes only empty folders,
        // so a share that another process placed beside this one stays.
        for (auto made = made_.rbegin(); made != made_.rend(); ++made) RemoveDirectoryA(made->c_str());
    }
    LocalShare(const LocalShare&) = delete;
    LocalShare& operator=(const LocalShare&) = delete;

    std::string folder;  // the share's own folder; empty when there is no share
    std::string unc;

private:
    std::vector<std::string> made_;
};

// In a fresh process, whose base folder is derived from the "AppData" it was
// started with.
ZOR_CHILD_MODE(StorageMakesTheTokenFolder) {
    // The child answers through debug strings: first the base folder, then "made" or the error's
    // text. The parent compares the whole list, so a failure shows its reason in the test output.
    try {
        const std::string base = Platform::GetBasePath();
        OutputDebugStringA(base.c_str());
        Platform::MakeDirectory(base + Platform::kTokenFolderName, true);
        OutputDebugStringA("made");
    } catch (const std::exception& error) {
        OutputDebugStringA(error.what());
    }
    return 0;
}

// "AppData" redirected to a share, or written as a "\\?\" path: the outer
// parts of such a path cannot be created, so the folders are made from the
// nearest one that exists.
TEST(StorageBaseFolderForms, TokenFolderIsMadeBelowARootThatCannotBeCreated) {
    const LocalShare share;
    ASSERT_FALSE(share.folder.empty()) << "no share without a Wine prefix";
    const std::string local = ZorTest::ScratchRoot() + "\\Long";
    struct Case {
        std::string appData;  // without its final "\Roaming"
        std::string base;     // on disk, through a plain path
    };
    // The third case turns "\\localhost\NAME" into "\\?\UNC\localhost\NAME" by dropping one of the
    // two leading backslashes. Its "Other" folder does not exist yet, so more than one level below
    // the share has to be made.
    const Case cases[] = {
        {"\\\\?\\" + local + "\\AppData", local + "\\AppData"},
        {share.unc + "\\AppData", share.folder + "\\AppData"},
        {"\\\\?\\UNC" + share.unc.substr(1) + "\\Other\\AppData", share.folder + "\\Other\\AppData"},
    };
    // The children take "AppData" from this process; it is restored after the last.
    char saved[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA("AppData", saved, MAX_PATH), 0u);
    // Inside the loop only EXPECT is used. An ASSERT would return early and leave the changed
    // "AppData" to the tests that follow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appData);
        EXPECT_TRUE(SetEnvironmentVariableA("AppData", (c.appData + "\\Roaming").c_str()));
        const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("StorageMakesTheTokenFolder");
        EXPECT_TRUE(run.started);
        // The base folder keeps the form in which "AppData" was written, prefix included; only the
        // "Roaming" part is replaced.
        EXPECT_EQ(run.Texts(), (std::vector<std::string>{c.appData + "\\LocalLow\\Orvex\\webapi\\", "made"}));
        EXPECT_TRUE(fs::is_directory(c.base + "\\LocalLow\\Orvex\\webapi\\ZOR_tokens"));
    }
    SetEnvironmentVariableA("AppData", saved);
}

TEST_F(StorageTest, ListDirectorySkipsDotNames) {
    PlaceFile(folder_ + "\\token");
    PlaceFile(folder_ + "\\.hidden");
    fs::create_directories(folder_ + "\\sub");
    // The entry already in the list shows that names are appended and not swapped in. Sorting
    // starts behind it, because the order in which a folder lists its entries is not fixed.
    std::vector<std::string> names = {"kept"};
    ASSERT_TRUE(Platform::ListDirectory(folder_, names));
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "sub", "token"}));

    std::vector<std::string> untouched = {"kept"};
    // A missing folder is reported by the return value, without an exception, and the list stays
    // as it was.
    EXPECT_FALSE(Platform::ListDirectory(folder_ + "\\missing", untouched));
    EXPECT_EQ(untouched, std::vector<std::string>{"kept"});
}

TEST_F(StorageTest, FindFileMatchesTheExactName) {
    PlaceFile(folder_ + "\\Token.bin");
    PlaceFile(folder_ + "\\Named\\Named");
    PlaceFile(folder_ + "\\other\\Deeper");
    PlaceFile(folder_ + "\\.Dotted");
    struct Case {
        const char* name;
        bool found;
    };
    // Stricter than the file system, which ignores case: "token.bin" does not find "Token.bin". A
    // wildcard is taken as a plain name. "Named" is found as a folder, "Deeper" lies one level too
    // low, and names with a leading dot are passed over as in ListDirectory.
    const Case cases[] = {
        {"Token.bin", true}, {"token.bin", false}, {"TOKEN.BIN", false}, {"*.bin", false},
        {"Named", true},     {"Deeper", false},    {".Dotted", false},   {"Missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Platform::FindFile(folder_, c.name), c.found);
    }
    EXPECT_FALSE(Platform::FindFile(folder_ + "\\missing", "Token.bin"));
}

TEST_F(StorageTest, WholeFilesRoundTrip) {
    Platform::MakeDirectory(folder_, true);
    const std::string path = folder_ + "\\token";
    // 65535 bytes is the most that the writer's 16-bit size can express.
    const std::vector<uint8_t> largest(65535, 0xA5);
    // All three go to the same path, the largest before the empty one, so a write that did not cut
    // off the old content would show up as a wrong size. The zero byte in the first shows that
    // content is not treated as text.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{1, 0, 2}, largest, std::vector<uint8_t>{}}) {
        SCOPED_TRACE(bytes.size());
        Platform::WriteWholeFile(path, bytes.data(), static_cast<uint16_t>(bytes.size()));
        std::unique_ptr<uint8_t[]> data;
        const uint32_t size = Platform::ReadWholeFile(path, data);
        ASSERT_EQ(size, bytes.size());
        // Even an empty file gives a buffer, so callers can tell it from a read that failed.
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), data.get()));
    }
    EXPECT_EQ(fs::file_size(path), 0u);
}

// Returns 0 when nothing was thrown. Other exception types pass through and fail the test.
int32_t PluginCodeOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const CPluginException& error) {
        return error.pluginRetCode;
    }
    return 0;
}

TEST_F(StorageTest, FileFailuresCarryTheirCodes) {
    Platform::MakeDirectory(folder_, true);
    std::unique_ptr<uint8_t[]> data;
    const uint8_t byte = 1;
    // Every failed read gives 20 and every failed write 21, whether the path is absent or names a
    // folder. Unlike the path check, these failures are plugin exceptions with a code.
    EXPECT_EQ(PluginCodeOf([&] { Platform::ReadWholeFile(folder_ + "\\missing", data); }), 20);
    EXPECT_EQ(PluginCodeOf([&] { Platform::ReadWholeFile(folder_, data); }), 20);
    EXPECT_EQ(PluginCodeOf([&] { Platform::WriteWholeFile(folder_ + "\\missing\\token", &byte, 1); }), 21);
    EXPECT_EQ(PluginCodeOf([&] { Platform::WriteWholeFile(folder_, &byte, 1); }), 21);
    // A failed read must leave the caller's pointer as it was, here null.
    EXPECT_EQ(data, nullptr);
}

TEST_F(StorageTest, RemoveFileDeletesOrFails) {
    PlaceFile(folder_ + "\\token");
    Platform::RemoveFile(folder_ + "\\token");
    EXPECT_FALSE(Exists(folder_ + "\\token"));
    // The file is gone by now, so removing it again is an error and not a silent success.
    EXPECT_EQ(RuntimeErrorOf([&] { Platform::RemoveFile(folder_ + "\\token"); }), "Failed to delete file");
}

// A fresh process, so that the base folder is not derived yet.
ZOR_CHILD_MODE(StorageWithoutAppData) {
    const auto report = [](const std::string& line) { OutputDebugStringA(line.c_str()); };
    // Turns each outcome into one line, "name: message" or "name: no error", so one failing call
    // does not end the child.
    const auto attempt = [&](const std::string& name, const std::function<void()>& work) {
        try {
            work();
            report(name + ": no error");
        } catch (const std::exception& error) {
            report(name + ": " + error.what());
        }
    };
    std::unique_ptr<uint8_t[]> data;
    std::vector<std::string> names;
    // Lies outside any base folder, yet the expected error is the one about "AppData": the base
    // folder has to be known before a path can be judged.
    const std::string anywhere = "C:\\anywhere\\file";
    // An empty value first, then null, which removes the variable. Both must count as not found.
    for (const char* value : {"", static_cast<const char*>(nullptr)}) {
        SetEnvironmentVariableA("AppData", value);
        attempt("GetBasePath", [] { Platform::GetBasePath(); });
        attempt("MakeDirectory", [&] { Platform::MakeDirectory(anywhere, true); });
        attempt("ReadWholeFile", [&] { Platform::ReadWholeFile(anywhere, data); });
        attempt("ListDirectory", [&] { Platform::ListDirectory(anywhere, names); });
    }
    JSObject prompt;
    IsUpdaterPromptRequired(prompt);
    // Reports the code, then "fnRetCode" only if that property exists, then the flag. The parent
    // expects "13 false", so a failed check sets no fnRetCode and asks for no prompt.
    report("promptRequired: " + std::to_string(prompt.Property("pluginRetCode").ToInt()) + " " +
           (prompt.HasProperty("fnRetCode") ? "fnRetCode " : "") +
           (prompt.Property("promptRequired").ToBool() ? "true" : "false"));
    report(std::string("overdue: ") + (IsUpdateOverdue("win32-ie") ? "true" : "false"));

    // A failed attempt must not be remembered, so the first call with a usable value succeeds.
    // Once derived, the folder is kept, and the later change to "C:\Other" has no effect.
    SetEnvironmentVariableA("AppData", "C:\\Profile\\Roaming");
    report("retried: " + Platform::GetBasePath());
    SetEnvironmentVariableA("AppData", "C:\\Other\\Roaming");
    report("kept: " + Platform::GetBasePath());
    return 0;
}

TEST(StorageWithoutAppData, EveryOperationFailsAndTheNextUseRetries) {
    const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("StorageWithoutAppData");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    const std::string missing = ": Failed to find AppData environment variable";
    std::vector<std::string> expected;
    // Two rounds, for the empty and the removed variable, with four operations each give eight
    // lines; the four single reports after them make twelve in all.
    for (int round = 0; round < 2; ++round)
        for (const char* name : {"GetBasePath", "MakeDirectory", "ReadWholeFile", "ListDirectory"})
            expected.push_back(name + missing);
    expected.push_back("promptRequired: 13 false");
    expected.push_back("overdue: true");
    expected.push_back("retried: C:\\Profile\\LocalLow\\Orvex\\webapi\\");
    expected.push_back("kept: C:\\Profile\\LocalLow\\Orvex\\webapi\\");
    EXPECT_EQ(run.Texts(), expected);
}

}  // namespace
