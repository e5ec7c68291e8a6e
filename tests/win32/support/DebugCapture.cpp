/*
 * Runs a child process as its debugger and gathers the debug strings it writes. CaptureDebugOutput
 * starts the child, then loops on wait, handle, continue; an event must be continued before the
 * child's threads run again. ReadDebugString copies the text out of the child's memory while the
 * child is still stopped at the event. The loop ends after the exit event, or when a wait fails
 * once more after the child was terminated.
 */
#include "support/DebugCapture.h"

#include "framework/Owners.h"

namespace ZorTest {

namespace {
using OrvexWebAPI::UniqueFile;

constexpr DWORD kExitGraceMilliseconds = 5000;

std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
    const size_t length = info.nDebugStringLength;
    SIZE_T read = 0;
    if (info.fUnicode) {
        std::wstring wide(length, L'\0');
        if (!ReadProcessMemory(process, info.lpDebugStringData, &wide[0], length * sizeof(wchar_t), &read))
            return std::string();
        // Cuts at the first null: the reported length may include the terminator, and "ok" read as
        // three characters becomes two.
        wide.resize(wide.find(L'\0') == std::wstring::npos ? wide.size() : wide.find(L'\0'));
        // The length passed excludes a terminator, so needed counts none; empty text gives 0 and
        // skips the second call.
        const int needed =
            WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        std::string text(needed > 0 ? needed : 0, '\0');
        if (needed > 0)
            WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0], needed, nullptr,
                                nullptr);
        return text;
    }
    std::string text(length, '\0');
    if (!ReadProcessMemory(process, info.lpDebugStringData, &text[0], length, &read)) return std::string();
    text.resize(text.find('\0') == std::string::npos ? read : text.find('\0'));
    return text;
}

bool IsBreakpoint(DWORD code) { return code == EXCEPTION_BREAKPOINT || code == 0x4000001F /* WoW64 breakpoint */; }

// Closes the handles a debug event hands to the debugger.
void CloseEventHandles(const DEBUG_EVENT& event) {
    // The image file handles are the debugger's to close; the system closes the event's process
    // and thread handles itself.
    if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
        CloseHandle(event.u.CreateProcessInfo.hFile);
    if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
}
}  // namespace

std::vector<std::string> DebugCapture::Texts() const {
    std::vector<std::string> texts;
    for (const DebugString& line : strings) texts.push_back(line.text);
    return texts;
}

DebugCapture CaptureDebugOutput(const std::wstring& commandLine, DWORD timeoutMilliseconds) {
    DebugCapture capture;
    // CreateProcessW may write to its command line buffer, so it gets a copy.
    std::wstring mutableLine = commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                        &startup, &info))
        return capture;
    UniqueFile process(info.hProcess);
    UniqueFile thread(info.hThread);
    capture.started = true;
    capture.processId = info.dwProcessId;
    capture.mainThreadId = info.dwThreadId;

    ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
    bool firstBreakpointSeen = false;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        DEBUG_EVENT event = {};
        // A passed deadline waits 0 milliseconds; the unsigned subtraction would otherwise wrap to
        // a huge wait.
        if (!WaitForDebugEvent(&event, now < deadline ? static_cast<DWORD>(deadline - now) : 0)) {
            if (capture.timedOut) break;
            // Terminated, the child still reports its exit; a little time is left for it.
            capture.timedOut = true;
            TerminateProcess(process.get(), 1);
            deadline = GetTickCount64() + kExitGraceMilliseconds;
            continue;
        }
        DWORD continueStatus = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case OUTPUT_DEBUG_STRING_EVENT:
                capture.strings.push_back({event.dwThreadId, ReadDebugString(process.get(), event.u.DebugString)});
                break;
            case EXCEPTION_DEBUG_EVENT:
                // The system raises a breakpoint as a debugged process starts; passed back
                // unhandled, it would end the child. Later ones go back to the child like its
                // other exceptions.
                if (!firstBreakpointSeen && IsBreakpoint(event.u.Exception.ExceptionRecord.ExceptionCode)) {
                    firstBreakpointSeen = true;
                } else {
                    continueStatus = DBG_EXCEPTION_NOT_HANDLED;
                }
                break;
            case EXIT_PROCESS_DEBUG_EVENT: capture.exitCode = event.u.ExitProcess.dwExitCode; break;
            default: break;
        }
        CloseEventHandles(event);
        // Continued even for the exit event, so that the child can finish ending.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) break;
    }
    return capture;
}

}  // namespace ZorTest
