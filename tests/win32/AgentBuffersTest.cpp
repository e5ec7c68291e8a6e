// The buffers agent operations hand to the library.
#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <string>
#include <vector>

#include "agent/AgentBuffers.h"
#include "script/Base64.h"

namespace {

using OrvexWebAPI::InputBytes;
using OrvexWebAPI::JSObject;
using OrvexWebAPI::OutputBuffer;

TEST(AgentBuffers, InputIsDecodedOnlyWhenPresent) {
    const std::string text = "AAEC\n/w==\n";
    struct Case {
        const char* text;
        size_t length;
        std::vector<uint8_t> bytes;
    } const cases[] = {
        {nullptr, 8, {}},
        {text.c_str(), 0, {}},
        {text.c_str(), 4, {0x00, 0x01, 0x02}},
        {text.c_str(), text.size(), {0x00, 0x01, 0x02, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const InputBytes input(c.text, c.length);
        ASSERT_EQ(input.size(), c.bytes.size());
        ASSERT_NE(input.data(), nullptr);
        EXPECT_EQ(std::vector<uint8_t>(input.data(), input.data() + input.size()), c.bytes);
    }
}

TEST(AgentBuffers, CapacityIsTheLow16BitsOfTheFullBuffer) {
    struct Case {
        int32_t expected;
        uint16_t capacity;
    } const cases[] = {{0, 0}, {1, 1}, {65535, 65535}, {65536, 0}, {65536 + 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        OutputBuffer out(c.expected);
        EXPECT_EQ(out.Length(), c.capacity);
        EXPECT_EQ(*out.length(), c.capacity);
        // The whole expected length is usable, whatever the agent was told.
        if (c.expected > 0) out.data()[c.expected - 1] = 0x5A;
    }
    for (const int32_t negative : {-1, -65536, INT_MIN}) {
        EXPECT_THROW(OutputBuffer out(negative), std::bad_alloc) << negative;
    }
}

TEST(AgentBuffers, EncodesNoMoreThanTheBufferHolds) {
    OutputBuffer out(3);
    out.data()[0] = 'a';
    out.data()[1] = 'b';
    out.data()[2] = 'c';
    *out.length() = 2;
    EXPECT_EQ(out.Encoded(), OrvexWebAPI::EncodeBase64(reinterpret_cast<const uint8_t*>("ab"), 2));
    *out.length() = 400;  // an agent reporting more than it was given
    EXPECT_EQ(out.Encoded(), OrvexWebAPI::EncodeBase64(reinterpret_cast<const uint8_t*>("abc"), 3));
}

// Only status 11 names the length and only status 0 with bytes written
// carries data; any other status carries neither.
TEST(AgentBuffers, StatusDecidesWhichKeyTheOutputGets) {
    struct Case {
        TavStatus status;
        uint16_t written;
        bool lengthKey;
        bool dataKey;
    } const cases[] = {
        {kTavOk, 2, false, true},
        {kTavOk, 0, false, false},
        {kTavBufferTooSmall, 40, true, false},
        {kTavBufferTooSmall, 0, true, false},
        {0x20, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " with " + std::to_string(c.written));
        OutputBuffer out(4);
        out.data()[0] = 'a';
        out.data()[1] = 'b';
        *out.length() = c.written;
        JSObject result;
        OrvexWebAPI::WriteOutput(result, c.status, out, OrvexWebAPI::kDataKeys);
        EXPECT_EQ(result.Property("fnRetCode").ToInt(), c.status);
        ASSERT_EQ(result.HasProperty("requiredDataLen"), c.lengthKey);
        ASSERT_EQ(result.HasProperty("b64Data"), c.dataKey);
        if (c.lengthKey) {
            EXPECT_EQ(result.Property("requiredDataLen").ToInt(), c.written);
        }
        if (c.dataKey) {
            EXPECT_EQ(result.Property("b64Data").GetString(), "YWI=\n");
        }
    }
}

}  // namespace
