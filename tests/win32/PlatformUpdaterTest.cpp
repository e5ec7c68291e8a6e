// The updater's marker files in the base folder below a private "AppData".
#include <gtest/gtest.h>

#include <time.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/Owners.h"
#include "platform/UpdaterPrompt.h"
#include "support/ScratchAppData.h"

using namespace OrvexWebAPI;
namespace fs = std::filesystem;

namespace {

// Checks two answers drawn from files below a scratch base folder: whether the last update is too
// old, and whether the opt-in prompt is still due. The first file holds a time in seconds as text,
// and the second counts by merely existing. SetUp works out the paths and TearDown deletes the
// files, so no test sees another's marker. This name goes both into the first file's name and into
// the call under test, and the two must agree.
constexpr char kPlatformName[] = "PlatformServicesTest";

class UpdaterTest : public testing::Test {
protected:
    void SetUp() override {
        base_ = ZorTest::ScratchBasePath();
        fs::create_directories(base_);
        // Names are appended directly, so the base path has to end in a separator.
        lastUpdate_ = base_ + "lastUpdate" + kPlatformName;
        marker_ = base_ + "updater\\update_optin_time";
    }
    void TearDown() override {
        fs::remove(lastUpdate_);
        fs::remove_all(base_ + "updater");
    }

    std::string base_;
    std::string lastUpdate_;
    std::string marker_;
};

TEST_F(UpdaterTest, OverdueFromTwoDaysOnOrWhenUnreadable) {
    // Taken before any call, so a time 172800 seconds (2 x 86400) back is at least two days old
    // when read; 172740 leaves a minute's margin.
    const int64_t now = _time64(nullptr);
    struct Case {
        const char* what;
        std::string content;
        bool overdue;
    };
    // Times short of the limit keep a margin: the clock moves on while the test runs.
    const Case cases[] = {
        {"two days old", std::to_string(now - 172800), true},
        {"a minute short of two days", std::to_string(now - 172740), false},
        {"blanks before the number", " \t\n" + std::to_string(now - 100), false},
        {"text after the number", std::to_string(now - 100) + " seconds", false},
        {"blanks longer than one read", std::string(200, ' ') + std::to_string(now - 100), false},
        {"a number across two reads", std::string(60, '\n') + std::to_string(now - 100), false},
        {"an old number across two reads", std::string(60, '\n') + std::to_string(now - 172800), true},
        {"a line end in text mode", std::to_string(now - 100) + "\r\n", false},
        {"an hour ahead", std::to_string(now + 3600), false},
        {"zero", "0", true},
        {"empty", "", true},
        {"not a number", "yesterday", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary closes at the semicolon, so the text is on disk before the read. Text mode
        // writes each \n as \r\n: sixty take 120 bytes.
        std::ofstream(lastUpdate_) << c.content;
        EXPECT_EQ(IsUpdateOverdue(kPlatformName), c.overdue);
    }
    fs::remove(lastUpdate_);
    EXPECT_TRUE(IsUpdateOverdue(kPlatformName));
    EXPECT_TRUE(IsUpdateOverdue(nullptr));
}

// The updater may be writing the file, or replacing it, while the control reads it.
TEST_F(UpdaterTest, ReadWhileTheUpdaterHoldsTheFileOpen) {
    std::ofstream(lastUpdate_) << _time64(nullptr) - 100;
    // A reader that does not share writing and deleting fails to open the file while this handle
    // lives, and an unreadable file would answer true.
    const UniqueFile held(CreateFileA(lastUpdate_.c_str(), GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    EXPECT_FALSE(IsUpdateOverdue(kPlatformName));
}

TEST_F(UpdaterTest, PromptRequiredUntilTheOptInMarkerExists) {
    JSObject without;
    IsUpdaterPromptRequired(without);
    EXPECT_EQ(without.Property("pluginRetCode").ToInt(), 0);
    EXPECT_EQ(without.Property("fnRetCode").ToInt(), 0);
    ASSERT_EQ(without.Property("promptRequired").Kind(), JSObject::Bool);
    EXPECT_TRUE(without.Property("promptRequired").ToBool());

    fs::create_directories(base_ + "updater");
    // Braces create an empty file; parentheses would declare a local variable named marker_.
    std::ofstream{marker_};
    JSObject with;
    IsUpdaterPromptRequired(with);
    EXPECT_EQ(with.Property("pluginRetCode").ToInt(), 0);
    EXPECT_EQ(with.Property("fnRetCode").ToInt(), 0);
    EXPECT_FALSE(with.Property("promptRequired").ToBool());
}

}  // namespace
