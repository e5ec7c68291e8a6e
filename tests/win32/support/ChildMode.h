#pragma once
// Child modes: a test program runs one of its own functions as a separate
// process, for what needs a fresh process (state cached once per process) or
// a debugger (the debug-output channel, see DebugCapture.h).
//
//   ZOR_CHILD_MODE(WritesOneLine) {
//       OutputDebugStringA("hello");
//       return 0;  // the child's exit code
//   }
//   TEST(Some, Test) {
//       const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("WritesOneLine");
//       EXPECT_EQ(run.Texts(), std::vector<std::string>{"hello"});
//   }
//
// The child is this program started with "--gtest_brief=1 --zor-child=<name>".
// Its body runs after static initialisation and GoogleTest's start-up, before
// any test, and the process ends with the body's result. On its standard
// output only gtest_main's "Running main() from ..." line comes first: the
// brief printer writes nothing before the body. Names are C++ identifiers.
// Link gtest_main (zor_test does) and the zor_debug_capture library.
#include <windows.h>

#include <string>

#include "support/DebugCapture.h"

namespace ZorTest {

using ChildBody = int (*)();

// Used by ZOR_CHILD_MODE at static initialisation.
bool RegisterChildMode(const char* name, ChildBody body);

// The command line that starts this program in the named mode.
std::wstring ChildModeCommandLine(const char* name);

DebugCapture CaptureChildMode(const char* name, DWORD timeoutMilliseconds = 60000);

}  // namespace ZorTest

#define ZOR_CHILD_MODE(name)                                                                              \
    static int ZorChildBody_##name();                                                                     \
    static const bool ZorChildRegistered_##name = ZorTest::RegisterChildMode(#name, ZorChildBody_##name); \
    static int ZorChildBody_##name()
