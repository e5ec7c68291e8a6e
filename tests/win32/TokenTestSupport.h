#pragma once
// Token files on real files below a scratch profile: the base folder emptied
// around each test, the files below it as a test reads them, and the
// outcome of a storage step as one comparable text.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace TokenTesting {

// Every file below a folder, by its path relative to it ("ZOR_tokens\o\t"),
// with its content; folders appear only through their files.
using Files = std::map<std::string, std::string>;

Files FilesBelow(const std::string& folder);
// Writes the file, making its missing folders.
void PlaceFile(const std::string& path, const std::string& content);
void PlaceFolder(const std::string& path);

// "ok", "code N" for a CPluginException, or a runtime error's message.
std::string OutcomeOf(const std::function<void()>& step);

// Token bytes with a zero and high bytes among them, as the agent's may be.
const std::string& SomeToken();
const std::string& OtherToken();

// Starts and ends with an empty base folder of the scratch profile.
class BaseFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Files below the base folder.
    Files OnDisk() const { return FilesBelow(base_); }
    std::string Path(const std::string& relative) const { return base_ + relative; }

    std::string base_;
};

// A buffer whose last bytes cannot be read: writing it fails part way.
class PartlyUnreadableBytes {
public:
    PartlyUnreadableBytes();
    PartlyUnreadableBytes(const PartlyUnreadableBytes&) = delete;
    PartlyUnreadableBytes& operator=(const PartlyUnreadableBytes&) = delete;
    ~PartlyUnreadableBytes();

    const uint8_t* data() const { return start_; }
    uint16_t length() const { return 64; }

private:
    uint8_t* pages_ = nullptr;
    const uint8_t* start_ = nullptr;
};

}  // namespace TokenTesting
