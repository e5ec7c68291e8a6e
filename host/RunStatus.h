#pragma once
// How the page run is going: reported script errors and an exit asked for by
// the page. Touched only on the page's thread, so it needs no lock.
#include <optional>

class RunStatus {
public:
    void ScriptErrorReported() { scriptFailed_ = true; }
    void RequestExit(int code) {
        if (!exitCode_) exitCode_ = code;
    }
    bool ExitRequested() const { return exitCode_.has_value(); }
    // The first code the page asked for; the later ones are ignored.
    int RequestedExit() const { return exitCode_.value_or(0); }
    bool ScriptFailed() const { return scriptFailed_; }
    // A reported script error outweighs any exit status the page chose.
    int ExitStatus() const { return scriptFailed_ ? 1 : exitCode_.value_or(0); }

private:
    bool scriptFailed_ = false;
    std::optional<int> exitCode_;
};
