#pragma once
// A second page in a process of its own, beside the test's: a child mode
// (ChildMode.h) that runs while the test acts, for what another process with
// the same code loaded changes in this one, and this one in it.
//
//   ZOR_CHILD_MODE(SecondPage) {
//       ...show something in a window...
//       if (!ZorTest::TellTestReady(window) || !ZorTest::ServeUntilLetGo()) return 100;
//       return what the test is to learn;
//   }
//   TEST(Some, Test) {
//       ZorTest::PageProcess page("SecondPage");
//       ASSERT_NE(page.Window(), nullptr);
//       ...act on page.Window()...
//       EXPECT_EQ(page.LetGo(), 0u);
//   }
#include <windows.h>

#include "framework/Owners.h"

namespace ZorTest {

class PageProcess {
public:
    // Starts the child and dispatches this thread's messages until it has
    // told its window, has ended, or readyTimeoutMs have passed.
    explicit PageProcess(const char* mode, DWORD readyTimeoutMs = 30000);
    // Lets the child go if the test has not.
    ~PageProcess();
    PageProcess(const PageProcess&) = delete;
    PageProcess& operator=(const PageProcess&) = delete;

    // The window the child told, or null.
    HWND Window() const { return window_; }
    // Lets the child go and waits for it to end: its exit code, ~0u when it
    // never started or had to be ended.
    DWORD LetGo();

private:
    OrvexWebAPI::UniqueFile process_;
    HWND window_ = nullptr;
};

// In the child: tells the test its window. False when it was not started by
// PageProcess.
bool TellTestReady(HWND window);
// In the child: dispatches this thread's messages until the test lets it go
// (true) or a minute has passed (false).
bool ServeUntilLetGo();

}  // namespace ZorTest
