// The simulated device's stream key and frame format.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "LiveBytes.h"
#include "RemoteFrame.h"

namespace {

using ZorSimDisplay::DecodeRemoteFrame;
using ZorSimDisplay::EncodeRemoteFrame;
using ZorSimDisplay::RemoteFrame;
using ZorSimDisplay::StreamKeyFor;

TEST(RemoteFrame, StreamKeyOfAChannelSetupFrame) {
    // Bytes sum to 0x01 + 'a' (0x61) = 0x62.
    const std::vector<uint8_t> frame = {0, 1, 'a', 0, 0};
    const std::vector<uint8_t> key = StreamKeyFor(frame.data(), frame.size());
    ASSERT_EQ(key.size(), 16u);
    for (size_t k = 0; k < key.size(); ++k) EXPECT_EQ(key[k], 0x5A ^ k ^ 0x62) << k;

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } noKey[] = {
        {"empty identifier", {0, 0, 0, 0}},
        {"too short", {0, 1, 'a'}},
        {"identifier past the end", {0, 9, 'a', 0, 0}},
    };
    for (const auto& c : noKey) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(StreamKeyFor(c.bytes.data(), c.bytes.size()).empty());
    }
}

TEST(RemoteFrame, MaskedFramesReadBackAndBadSizesAreRefused) {
    const std::vector<uint8_t> key = {0x11, 0x22, 0x33};
    RemoteFrame two;
    two.width = 2;
    two.height = 1;
    two.pixels = {0xFF0000, 0x010203};
    const std::vector<uint8_t> masked = EncodeRemoteFrame(two, key);
    // Width 2, height 1, then blue, green, red of each pixel, masked.
    const std::vector<uint8_t> plain = {2, 0, 1, 0, 0x00, 0x00, 0xFF, 0x03, 0x02, 0x01};
    ASSERT_EQ(masked.size(), plain.size());
    for (size_t j = 0; j < plain.size(); ++j) EXPECT_EQ(masked[j], plain[j] ^ key[j % 3]) << j;
    RemoteFrame read;
    ASSERT_TRUE(DecodeRemoteFrame(masked.data(), masked.size(), key, read));
    EXPECT_EQ(read.width, 2);
    EXPECT_EQ(read.height, 1);
    EXPECT_EQ(read.pixels, two.pixels);

    std::vector<uint8_t> oneShort(masked.begin(), masked.end() - 1);
    std::vector<uint8_t> oneLong = masked;
    oneLong.push_back(0);
    // 65535 x 65535 x 3 does not fit in 32 bits; a 4-byte frame must not pass for it.
    RemoteFrame huge;
    huge.width = 0xFFFF;
    huge.height = 0xFFFF;
    const std::vector<uint8_t> hugeHeader = EncodeRemoteFrame(huge, key);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> key;
    } refused[] = {
        {"one pixel byte short", oneShort, key},          {"one byte too many", oneLong, key},
        {"header only for a huge size", hugeHeader, key}, {"no key", masked, {}},
        {"shorter than its header", {1, 2, 3}, key},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        RemoteFrame untouched;
        EXPECT_FALSE(DecodeRemoteFrame(c.bytes.data(), c.bytes.size(), c.key, untouched));
        EXPECT_TRUE(untouched.pixels.empty());
    }
}

// A frame is the largest thing the device takes: it is unmasked straight
// into the pixels it is drawn from, with no copy of its bytes on the way.
TEST(RemoteFrame, DecodingHoldsNothingButThePixels) {
    const std::vector<uint8_t> key = StreamKeyFor(std::vector<uint8_t>{0, 1, 'a', 0, 0}.data(), 5);
    RemoteFrame sent;
    sent.width = 74;
    sent.height = 300;
    sent.pixels.assign(size_t{sent.width} * sent.height, 0x336699);
    const std::vector<uint8_t> masked = EncodeRemoteFrame(sent, key);
    RemoteFrame read;
    int64_t peak = 0;
    {
        const LiveBytes probe;
        ASSERT_TRUE(DecodeRemoteFrame(masked.data(), masked.size(), key, read));
        peak = probe.Peak();
    }
    EXPECT_EQ(read.pixels, sent.pixels);
    EXPECT_LE(peak, static_cast<int64_t>(sent.pixels.size() * sizeof(uint32_t)));
}

}  // namespace
