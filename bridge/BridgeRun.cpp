#include "BridgeRun.h"

#include <windows.h>
#include <imm.h>
#include <ole2.h>

#include <memory>
#include <optional>

#include "CommandLinePath.h"
#include "ControlFactory.h"
#include "FrameWriter.h"
#include "DisplayWindow.h"
#include "HostError.h"
#include "OleSession.h"
#include "InputQueue.h"
#include "InputReader.h"
#include "PageSession.h"

#ifndef ZOR_BRIDGE_DEFAULT_DLL
#error "ZOR_BRIDGE_DEFAULT_DLL: the path of the built control"
#endif

namespace {

// Posted to the host window when the reader has handed something over.
constexpr UINT kInputArrived = WM_APP + 1;

// The installed layout has the control beside this program.
std::wstring DefaultDll() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) break;
        if (length < path.size()) {
            path.resize(length);
            const std::wstring beside = path.substr(0, path.find_last_of(L"\\/") + 1) + L"zorActiveX.dll";
            if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) return beside;
            break;
        }
        path.resize(path.size() * 2);
    }
    return CommandLinePath(L"" ZOR_BRIDGE_DEFAULT_DLL);
}

ControlFactory MakeFactory(const BridgeOptions& options) {
    if (options.registered) return ControlFactory::Registered();
    return ControlFactory::FromDll(options.dll ? CommandLinePath(*options.dll) : DefaultDll());
}

// Handles what waits in the queue; false once the page is done. Only the
// outer loop calls this: a method's own message loop merely dispatches the
// wake-up message to the window, which ignores it, and the user's close,
// which the window queues, so requests never nest.
bool HandleWaiting(InputQueue& queue, PageSession& session, const FrameWriter& writer, bool& handled) {
    handled = false;
    while (std::optional<InputItem> item = queue.Pop()) {
        handled = true;
        if (!session.Handle(*item) || writer.Broken()) return false;
    }
    return !writer.Broken();
}

// A page's awaited calls come one after another, each a round trip through
// the browser after the last answer, and waking this thread from its message
// queue costs Wine server round trips of about a tenth of a millisecond on
// top. So once a request has been answered the thread looks out for the next
// one for a moment, yielding its processor meanwhile, before it sleeps.
constexpr LONGLONG kLookOutMicroseconds = 2000;

bool NextRequestSoon(const InputQueue& queue) {
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const LONGLONG span = frequency.QuadPart * kLookOutMicroseconds / 1000000;
    do {
        if (queue.HasItems()) return true;
        SwitchToThread();
        QueryPerformanceCounter(&now);
    } while (now.QuadPart - start.QuadPart < span);
    return false;
}

void Serve(HWND window, InputQueue& queue, PageSession& session, const FrameWriter& writer) {
    MSG message;
    bool handled = false;
    while (HandleWaiting(queue, session, writer, handled)) {
        if (handled && NextRequestSoon(queue)) continue;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) return;
        if (message.message == kInputArrived && message.hwnd == window) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

int RunBridge(const BridgeOptions& options, const FrameStreams& streams) {
    OleSession ole;
    // The thread's windows take pointer presses only (the secure display's
    // pads); the input method its first window would otherwise get costs a
    // host's start some milliseconds under Wine (it opens the X input method).
    ImmDisableIME(GetCurrentThreadId());
    DisplayWindow window;
    FrameWriter writer(streams.output);
    const HWND wake = window.Handle();
    auto queue = std::make_shared<InputQueue>([wake] { PostMessageW(wake, kInputArrived, 0, 0); });
    window.OnUserClose([queue] { queue->PushWindowClosed(); });
    {
        PageSession session([&options] { return MakeFactory(options); }, window, writer);
        StartInputReader(streams.input, queue);
        Serve(window.Handle(), *queue, session, writer);
        session.Close();
    }
    return 0;
}
