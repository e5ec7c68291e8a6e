#pragma once
// Which script errors the run reports: those that reach the page's outer
// level uncaught, and those that native code running script drops.
//
// The engine reports an exception thrown in script that native code called
// (an argument's toString, a callback) to the site at once, before anyone
// knows whether the page catches the failing call; where that call then fails
// into page script that does not catch it, the engine reports it again, with
// the call's status and no description. So a report inside a call from script
// into native code is held: it is reported when the call succeeds (the native
// code dropped it), and it stands in for the later report of the call's
// failure at the calling frame; when that frame ends without one, the page
// caught it. Page thread only, so no lock.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "RunStatus.h"

// One error as the site received it, already written as its line.
struct ScriptErrorReport {
    std::wstring line;  // FILE:LINE:COLUMN: DESCRIPTION; empty when it could not be written
    HRESULT code = S_OK;
    bool described = false;  // the exception carried a description of its own
};

class ScriptErrors {
public:
    // `status` outlives this object.
    explicit ScriptErrors(RunStatus& status) : status_(status) {}

    // The engine started or finished running one frame of script.
    void Entered() { ++depth_; }
    void Left() noexcept;
    void Raised(ScriptErrorReport report) noexcept;
    // A call from script into one of the host's native objects (through its
    // page object) begins, and ends with `result`.
    void CallStarted();
    void CallEnded(HRESULT result) noexcept;

private:
    // A call that failed into the frame at `depth`, and the held report that
    // made it fail, if any.
    struct FailedCall {
        int depth;
        HRESULT code;
        std::optional<ScriptErrorReport> cause;
    };

    void Publish(const ScriptErrorReport& report) noexcept;
    void ForgetFailuresFrom(int depth) noexcept;

    RunStatus& status_;
    int depth_ = 0;
    std::vector<std::vector<ScriptErrorReport>> heldPerCall_;
    std::vector<FailedCall> failures_;
};
