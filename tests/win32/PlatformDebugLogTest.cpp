// The diagnostic log as a debugger sees it: one debug-output string per line.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/DebugLog.h"
#include "support/ChildMode.h"

using namespace OrvexWebAPI;

namespace {

// Longer than the longest line the log writes, so the cut becomes visible.
const std::string kLongMessage(3000, 'x');

// Makes seven calls, of which the parent expects five strings: the disabled DebugLog line and the
// DevTrace line must not appear.
ZOR_CHILD_MODE(DebugLogLines) {
    DebugLog(false, "pTAV", "%s\n", "hidden");
    DevTrace("ZORRegistry:ReadRegString: GetValue not done (%X)\n", 2u);
    DebugLog(true, "pTAV", "%s\n", "GetCaps");
    DebugLog(true, "pTAV", "%s:%d, %d\n", "Init", 0, -3);
    DebugLog(true, "pPlugin", "%s-%p\n", "Destructor", reinterpret_cast<void*>(0x1234abcd));
    DebugLog(true, "pTAV", "%s", kLongMessage.c_str());
    // Joined at once, so this line comes last and is written before the process ends.
    std::thread([] { DebugLog(true, "pTAV:EventTemplate", "%s\n", "CallbackEvent"); }).join();
    return 0;
}

std::string Prefix(DWORD threadId, const std::string& tag) {
    return "[" + std::to_string(threadId) + "] [" + tag + "] ";
}

TEST(DebugLog, WritesPrefixedLinesOnlyWhenEnabled) {
    const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("DebugLogLines");
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_EQ(run.strings.size(), 5u) << testing::PrintToString(run.Texts());

    const DWORD main = run.mainThreadId;
    const std::string longPrefix = Prefix(main, "pTAV");
    // The long line is cut to 2047 characters, prefix included, and so carries no newline. The
    // pointer prints as eight upper-case digits. The worker's thread id cannot be known
    // beforehand, so it is taken from the capture, and the last check only requires that it
    // differs from the main thread's.
    const std::vector<std::string> expected = {
        Prefix(main, "pTAV") + "GetCaps\n",
        Prefix(main, "pTAV") + "Init:0, -3\n",
        Prefix(main, "pPlugin") + "Destructor-1234ABCD\n",
        longPrefix + std::string(2047 - longPrefix.size(), 'x'),
        Prefix(run.strings[4].threadId, "pTAV:EventTemplate") + "CallbackEvent\n",
    };
    EXPECT_EQ(run.Texts(), expected);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(run.strings[i].threadId, main);
    EXPECT_NE(run.strings[4].threadId, main);
}

}  // namespace
