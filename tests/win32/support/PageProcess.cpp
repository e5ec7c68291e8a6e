#include "support/PageProcess.h"

#include <cwchar>
#include <string>

#include "support/ChildMode.h"

namespace ZorTest {

namespace {

// Thread messages between the test's thread and the child's: the child's
// window in wParam; the child's thread is its window's.
constexpr UINT kReady = WM_APP + 0x51;
constexpr UINT kLetGo = WM_APP + 0x52;
constexpr wchar_t kTestThreadVariable[] = L"ZOR_TEST_PAGE_PROCESS_THREAD";
constexpr DWORD kServePatienceMs = 60000;
constexpr DWORD kEndPatienceMs = 20000;

// Dispatches what is queued, keeping back the thread message wanted (0: none).
bool DispatchUntil(UINT wanted, MSG& found) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (wanted != 0 && message.hwnd == nullptr && message.message == wanted) {
            found = message;
            return true;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return false;
}

// Waits for the thread message wanted, or for stop to be signalled.
bool PumpFor(UINT wanted, MSG& found, HANDLE stop, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (DispatchUntil(wanted, found)) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        const DWORD left = static_cast<DWORD>(deadline - now);
        const DWORD woken = stop != nullptr ? MsgWaitForMultipleObjects(1, &stop, FALSE, left, QS_ALLINPUT)
                                            : MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT);
        if (stop != nullptr && woken == WAIT_OBJECT_0) return false;
    }
}

}  // namespace

PageProcess::PageProcess(const char* mode, DWORD readyTimeoutMs) {
    MSG queue;
    PeekMessageW(&queue, nullptr, 0, 0, PM_NOREMOVE);
    SetEnvironmentVariableW(kTestThreadVariable, std::to_wstring(GetCurrentThreadId()).c_str());
    std::wstring line = ChildModeCommandLine(mode);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const BOOL started =
        CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
    SetEnvironmentVariableW(kTestThreadVariable, nullptr);
    if (!started) return;
    process_.reset(info.hProcess);
    CloseHandle(info.hThread);
    MSG ready{};
    if (PumpFor(kReady, ready, process_.get(), readyTimeoutMs)) window_ = reinterpret_cast<HWND>(ready.wParam);
}

PageProcess::~PageProcess() { LetGo(); }

DWORD PageProcess::LetGo() {
    if (!process_) return ~0u;
    if (window_ != nullptr) PostThreadMessageW(GetWindowThreadProcessId(window_, nullptr), kLetGo, 0, 0);
    DWORD code = ~0u;
    if (WaitForSingleObject(process_.get(), kEndPatienceMs) != WAIT_OBJECT_0) {
        TerminateProcess(process_.get(), ~0u);
        WaitForSingleObject(process_.get(), kEndPatienceMs);
    } else if (!GetExitCodeProcess(process_.get(), &code)) {
        code = ~0u;
    }
    process_.reset();
    window_ = nullptr;
    return code;
}

bool TellTestReady(HWND window) {
    wchar_t thread[16] = {};
    if (GetEnvironmentVariableW(kTestThreadVariable, thread, 16) == 0) return false;
    MSG queue;
    PeekMessageW(&queue, nullptr, 0, 0, PM_NOREMOVE);
    return PostThreadMessageW(static_cast<DWORD>(std::wcstoul(thread, nullptr, 10)), kReady,
                              reinterpret_cast<WPARAM>(window), 0) != FALSE;
}

// What the test did before it let go may still be queued (input comes after
// posted messages): it is handled before the child answers.
bool ServeUntilLetGo() {
    MSG letGo{};
    if (!PumpFor(kLetGo, letGo, nullptr, kServePatienceMs)) return false;
    MSG none{};
    DispatchUntil(0, none);
    return true;
}

}  // namespace ZorTest
