#pragma once
// Runs a program under the Win32 debug API and collects the strings it writes
// to the debug-output channel (OutputDebugStringA / OutputDebugStringW), as a
// debugger sees them: each call is one string, nothing merged or split.
//
//   const ZorTest::DebugCapture run = ZorTest::CaptureDebugOutput(L"\"child.exe\" --flag");
//   ASSERT_TRUE(run.started);
//   EXPECT_EQ(run.exitCode, 0u);
//   for (const ZorTest::DebugString& line : run.strings) { line.threadId; line.text; }
//
// The child gets this process's environment, current directory and standard
// handles; only the child itself is debugged, not processes it starts. Its
// exceptions are handed back to it unhandled, so it runs as it would without
// a debugger. The call returns when the child has exited; a child still
// running at the deadline is terminated (timedOut). To run a function of the
// test program itself as the child, see ChildMode.h.
#include <windows.h>

#include <string>
#include <vector>

namespace ZorTest {

struct DebugString {
    DWORD threadId;    // the thread that wrote it
    std::string text;  // as written, without the terminator; wide strings in the ANSI code page
};

struct DebugCapture {
    bool started = false;   // CreateProcess succeeded
    bool timedOut = false;  // terminated at the deadline
    DWORD processId = 0;
    DWORD mainThreadId = 0;  // the child's first thread
    DWORD exitCode = 0;
    std::vector<DebugString> strings;

    // The texts alone, in the order written.
    std::vector<std::string> Texts() const;
};

DebugCapture CaptureDebugOutput(const std::wstring& commandLine, DWORD timeoutMilliseconds = 60000);

}  // namespace ZorTest
