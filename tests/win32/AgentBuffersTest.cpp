// The buffers agent operations hand to the library.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "SimulatorSettings.h"
#include "agent/AgentBuffers.h"
#include "agent/CZORPluginTAV.h"
#include "script/Base64.h"

namespace {

// The sizes of the array allocations (output buffers are arrays) made by this
// thread while a probe is armed; every other allocation passes through.
class ArrayAllocations {
public:
    ArrayAllocations() { Armed() = this; }
    ~ArrayAllocations() { Armed() = nullptr; }
    ArrayAllocations(const ArrayAllocations&) = delete;
    ArrayAllocations& operator=(const ArrayAllocations&) = delete;

    const std::vector<size_t>& Sizes() const { return sizes_; }
    size_t Largest() const { return sizes_.empty() ? 0 : *std::max_element(sizes_.begin(), sizes_.end()); }

    static void Record(size_t size) {
        ArrayAllocations* probe = Armed();
        if (probe == nullptr) return;
        Armed() = nullptr;  // the record's own allocation is none of the code's
        probe->sizes_.push_back(size);
        Armed() = probe;
    }

private:
    static ArrayAllocations*& Armed() {
        thread_local ArrayAllocations* armed = nullptr;
        return armed;
    }

    std::vector<size_t> sizes_;
};

}  // namespace

void* operator new[](std::size_t size) {
    ArrayAllocations::Record(size);
    return ::operator new(size);
}

namespace {

using OrvexWebAPI::CZORPluginTAV;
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

// The agent is told the expected length's low 16 bits, and the buffer holds
// that many bytes: the agent can never use more.
TEST(AgentBuffers, HoldsWhatTheAgentIsTold) {
    struct Case {
        int32_t expected;
        uint16_t capacity;
    } const cases[] = {{0, 0},          {1, 1}, {65535, 65535}, {65536, 0}, {65536 + 7, 7}, {500000000, 25856},
                       {INT_MAX, 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const ArrayAllocations allocations;
        OutputBuffer out(c.expected);
        EXPECT_EQ(allocations.Sizes(), std::vector<size_t>{c.capacity});
        EXPECT_EQ(out.Length(), c.capacity);
        EXPECT_EQ(*out.length(), c.capacity);
        if (c.capacity > 0) out.data()[c.capacity - 1] = 0x5A;
    }
    // As ever, a negative length is memory that cannot be had; none is asked for.
    for (const int32_t negative : {-1, -65536, INT_MIN}) {
        const ArrayAllocations allocations;
        EXPECT_THROW(OutputBuffer out(negative), std::bad_alloc) << negative;
        EXPECT_TRUE(allocations.Sizes().empty()) << negative;
    }
}

TEST(AgentBuffers, EncodesNoMoreThanTheBufferHolds) {
    OutputBuffer out(3);
    out.data()[0] = 'a';
    out.data()[1] = 'b';
    out.data()[2] = 'c';
    *out.length() = 2;
    EXPECT_EQ(out.Encoded(), OrvexWebAPI::EncodeBase64(reinterpret_cast<const uint8_t*>("ab"), 2));
    EXPECT_EQ(out.Written(), 2u);
    *out.length() = 400;  // an agent reporting more than it was given
    EXPECT_EQ(out.Encoded(), OrvexWebAPI::EncodeBase64(reinterpret_cast<const uint8_t*>("abc"), 3));
    // What a token file is written from.
    EXPECT_EQ(out.Written(), 3u);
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

std::vector<std::string> JournalLines(const std::wstring& path) {
    std::vector<std::string> lines;
    std::ifstream in(path.c_str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

using AgentOutputLengths = AgentTesting::AgentEnvironment;

// By expected length from script: the capacity the agent is told (its
// journal), what the control allocates for it and the answer. A length the
// agent cannot be told costs nothing; a negative one still answers 14 without
// calling the agent.
TEST_F(AgentOutputLengths, TheBufferIsWhatTheAgentIsTold) {
    UseInstall(L"primary");
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring journal =
        std::wstring(temp) + L"AgentOutputLengths-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    simulator_.SetText(ZorSim::kJournal, journal);
    const CZORPluginTAV agent("win32-ie");
    struct Case {
        int32_t expected;
        std::optional<uint16_t> told;  // none: the agent is not called
        int32_t pluginRetCode;
        int32_t fnRetCode;
    } const cases[] = {
        {0, 0, 0, 11},
        {1, 1, 0, 11},
        {65535, 65535, 0, 0},
        {65536, 0, 0, 11},
        {65537, 1, 0, 11},
        {500000000, 500000000 % 65536, 0, 0},
        {1000000000, 1000000000 % 65536, 0, 0},
        {-1, std::nullopt, 14, 10},
        {INT_MIN, std::nullopt, 14, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        DeleteFileW(journal.c_str());
        JSObject result;
        std::vector<size_t> sizes;
        size_t largest = 0;
        {
            const ArrayAllocations allocations;
            agent.GetCaps(nullptr, 0, c.expected, result);
            sizes = allocations.Sizes();
            largest = allocations.Largest();
        }
        EXPECT_EQ(AgentTesting::IntOf(result, "pluginRetCode"), c.pluginRetCode);
        EXPECT_EQ(AgentTesting::IntOf(result, "fnRetCode"), c.fnRetCode);
        EXPECT_LE(largest, 65535u) << "more than the agent can be told";
        const std::vector<std::string> lines = JournalLines(journal);
        if (c.told) {
            EXPECT_NE(std::find(sizes.begin(), sizes.end(), *c.told), sizes.end()) << "no buffer of " << *c.told;
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].substr(0, lines[0].find(" -> ")),
                      "TAV_GetCapabilities app=null type=0 len=" + std::to_string(*c.told));
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    DeleteFileW(journal.c_str());
}

}  // namespace
