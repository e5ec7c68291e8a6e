// The storage's search for one plain file and its write of a new file whole,
// on real files below a scratch profile.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "TokenTestSupport.h"
#include "platform/Storage.h"
#include "support/ScratchAppData.h"

namespace {

using namespace TokenTesting;
using namespace OrvexWebAPI;

// Compares what the calls answer with what is really on disk afterwards, so a wrong write cannot
// hide behind a right answer. WriteOutcome turns a call's result or failure into one string that a
// table row or kOutside can be compared with. The base folder, and the helpers that fill it and
// read it back, come from BaseFolderTest.
const char kOutside[] = "Platform operation attempted outside of base path";

class StorageNewFileTest : public BaseFolderTest {};

// Content may be at most 65535 bytes, because the size is narrowed to 16 bits: 65536 bytes would
// be passed as 0.
std::string WriteOutcome(const std::string& path, const std::string& content) {
    bool written = false;
    const std::string outcome = OutcomeOf([&] {
        written = Platform::WriteNewFile(path, reinterpret_cast<const uint8_t*>(content.data()),
                                         static_cast<uint16_t>(content.size()));
    });
    return outcome == "ok" ? (written ? "written" : "taken") : outcome;
}

TEST_F(StorageNewFileTest, FindPlainFileSeesOnlyTheFileAtTheNamesPath) {
    PlaceFile(Path("dir\\Token.bin"), "x");
    PlaceFile(Path("dir\\Named\\Named"), "x");
    PlaceFile(Path("dir\\.Dotted"), "x");
    const struct {
        const char* name;
        bool found;
    } cases[] = {
        {"Token.bin", true}, {"token.bin", false}, {"*.bin", false},   {"Token.*", false},
        {"Named", false},    {".Dotted", true},    {"Missing", false}, {"Token.bin.", false},
    };
    // Windows would open Token.bin for "token.bin" and "Token.bin." too, and a search for "*.bin"
    // matches it, so opening or searching alone would give wrong answers here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Platform::FindPlainFile(Path("dir"), c.name), c.found);
    }
    EXPECT_FALSE(Platform::FindPlainFile(Path("missing"), "Token.bin"));
}

TEST_F(StorageNewFileTest, WriteNewFileNeverReplacesAnEntry) {
    PlaceFile(Path("dir\\existing"), "first");
    PlaceFolder(Path("dir\\folder"));
    const struct {
        const char* name;
        std::string outcome;
    } cases[] = {
        {"new", "written"}, {"existing", "taken"}, {"EXISTING", "taken"}, {"folder", "taken"}, {"Folder", "taken"},
    };
    // The rows share one folder without a reset. "EXISTING" is the same entry as "existing"
    // because Windows ignores letter case in names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteOutcome(Path("dir\\") + c.name, "second"), c.outcome);
    }
    EXPECT_EQ(OnDisk(), (Files{{"dir\\existing", "first"}, {"dir\\new", "second"}}));
    // The parent folder is not created on the way; its absence is a failure, not "taken".
    EXPECT_EQ(WriteOutcome(Path("missing\\new"), "x"), "code 21");
    EXPECT_THROW(Platform::WriteNewFile(Path("dir\\null"), nullptr, 1), std::invalid_argument);
    EXPECT_EQ(OnDisk(), (Files{{"dir\\existing", "first"}, {"dir\\new", "second"}}));
}

TEST_F(StorageNewFileTest, PathsOutsideTheBaseFolderAreRefusedBeforeTouchingTheDisk) {
    const std::string victim = ZorTest::ScratchRoot() + "\\victim";
    PlaceFile(victim + "\\file", "x");
    // From the base folder up through webapi, Orvex, LocalLow, AppData and Profile.
    const std::string climbing = base_ + "..\\..\\..\\..\\..\\victim";
    EXPECT_EQ(OutcomeOf([&] { Platform::FindPlainFile(climbing, "file"); }), kOutside);
    // The climb sits in the name here, so checking the folder argument alone would let it through.
    EXPECT_EQ(OutcomeOf([&] { Platform::FindPlainFile(base_, "..\\..\\..\\..\\..\\victim\\file"); }), kOutside);
    EXPECT_EQ(WriteOutcome(climbing + "\\new", "x"), kOutside);
    // The base path without its final backslash is refused as well.
    EXPECT_EQ(WriteOutcome(base_.substr(0, base_.size() - 1), "x"), kOutside);
    EXPECT_EQ(FilesBelow(victim), (Files{{"file", "x"}}));
    EXPECT_EQ(OnDisk(), Files{});
}

}  // namespace
