// The bytes of the channel setup frame, and frames read back by the setup
// message's length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/ChannelSetupFrame.h"

namespace {

using OrvexWebAPI::BuildChannelSetupFrame;
using OrvexWebAPI::ByteRange;
using OrvexWebAPI::ChannelSetupParts;
using OrvexWebAPI::SplitChannelSetupFrame;

// Takes the bytes of the text as they are, without a terminating zero.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A view and no copy: the vector must outlive the range, which is why the tests name their vectors
// before building. An empty vector may give a null pointer with size 0.
ByteRange RangeOf(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

TEST(ChannelSetupFrame, BytesOfEachLayout) {
    const std::vector<uint8_t> tenSetup = Bytes("0123456789");
    const struct {
        const char* name;
        std::string identifier, setup, token;
        // Two bytes of identifier length, the identifier, the setup bytes, two bytes of token
        // length, the token. "i", "s" and "tok" give 0 1 i s 0 3 t o k.
        std::vector<uint8_t> frame;
    } cases[] = {
        {"3-byte identifier, 10-byte setup, no token",
         "abc",
         "0123456789",
         "",
         {0, 3, 'a', 'b', 'c', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0}},
        {"everything empty", "", "", "", {0, 0, 0, 0}},
        {"token only", "", "", "TK", {0, 0, 0, 2, 'T', 'K'}},
        {"all three", "i", "s", "tok", {0, 1, 'i', 's', 0, 3, 't', 'o', 'k'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> identifier = Bytes(c.identifier), setup = Bytes(c.setup), token = Bytes(c.token);
        std::vector<uint8_t> frame;
        ASSERT_TRUE(BuildChannelSetupFrame({RangeOf(identifier), RangeOf(setup), RangeOf(token)}, frame));
        EXPECT_EQ(frame, c.frame);
        ChannelSetupParts parts;
        // The frame does not tell how long the setup part is, so the caller must pass the length
        // to find where the token's length begins.
        ASSERT_TRUE(SplitChannelSetupFrame(frame.data(), frame.size(), setup.size(), parts));
        EXPECT_EQ(std::string(parts.identifier.data, parts.identifier.data + parts.identifier.size), c.identifier);
        EXPECT_EQ(std::string(parts.token.data, parts.token.data + parts.token.size), c.token);
    }
}

// 300 is 0x012C, written as 01 then 2C. 65535 is the largest length two bytes can hold, so 65536
// must be refused and not written as 0.
TEST(ChannelSetupFrame, LengthsAreBigEndianUpToTheirSixteenBits) {
    const struct {
        const char* name;
        size_t identifier, setup, token;
        bool built;
        uint8_t identifierHigh, identifierLow;
    } cases[] = {
        {"identifier of 300 bytes", 300, 0, 0, true, 0x01, 0x2C},
        {"identifier of 65535 bytes", 65535, 1, 65535, true, 0xFF, 0xFF},
        {"identifier of 65536 bytes", 65536, 0, 0, false, 0, 0},
        {"token of 65536 bytes", 1, 0, 65536, false, 0, 0},
        // The setup message carries no length: any size fits.
        {"setup of 70000 bytes", 1, 70000, 0, true, 0x00, 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> identifier(c.identifier, 'i'), setup(c.setup, 's'), token(c.token, 't');
        // Starts with a stray byte, so that a refusal has to empty the frame and a success has to
        // replace what was there.
        std::vector<uint8_t> frame = {9};
        EXPECT_EQ(BuildChannelSetupFrame({RangeOf(identifier), RangeOf(setup), RangeOf(token)}, frame), c.built);
        if (!c.built) {
            EXPECT_TRUE(frame.empty());
            continue;
        }
        // The 4 is the two lengths of two bytes each.
        ASSERT_EQ(frame.size(), c.identifier + c.setup + c.token + 4);
        EXPECT_EQ(frame[0], c.identifierHigh);
        EXPECT_EQ(frame[1], c.identifierLow);
        // The token's length follows the identifier's length, the identifier and the setup: for
        // 300 bytes and no setup it starts at 302.
        const size_t tokenAt = 2 + c.identifier + c.setup;
        EXPECT_EQ(static_cast<size_t>(frame[tokenAt]) << 8 | frame[tokenAt + 1], c.token);
    }
}

TEST(ChannelSetupFrame, SplitRefusesFramesOfAnotherLayout) {
    // Each frame breaks one rule. With {0, 1, 'a', 0, 0} and a setup of 1, one byte is left where
    // the token's length needs two. Bytes left over after the token are refused too, so the
    // lengths must account for the whole frame.
    const struct {
        const char* name;
        std::vector<uint8_t> frame;
        size_t setupLength;
    } cases[] = {
        {"shorter than both lengths", {0, 0, 0}, 0},          {"identifier running past the end", {0, 5, 'a', 0, 0}, 0},
        {"setup running past the end", {0, 1, 'a', 0, 0}, 1}, {"token length too long", {0, 0, 0, 3, 't', 't'}, 0},
        {"bytes after the token", {0, 0, 0, 1, 't', 'x'}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelSetupParts parts;
        EXPECT_FALSE(SplitChannelSetupFrame(c.frame.data(), c.frame.size(), c.setupLength, parts));
    }
    ChannelSetupParts parts;
    // Four bytes would be enough for an empty frame, so the null pointer alone is the reason to
    // refuse.
    EXPECT_FALSE(SplitChannelSetupFrame(nullptr, 4, 0, parts));
}

}  // namespace
