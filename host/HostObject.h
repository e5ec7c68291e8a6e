#pragma once
// The page's `host` object: output, the message loop, the exit status, more
// controls, files, the environment and a clock.
#include <windows.h>
#include <oaidl.h>

#include <optional>
#include <string>

#include "ControlSet.h"
#include "ControlsByDll.h"
#include "NamedDispatch.h"
#include "RunStatus.h"

class HostObject : public NamedDispatch<HostObject> {
public:
    // `controls`, `others` and `status` outlive the object's use: the engine
    // is closed before any of them goes.
    HostObject(ControlSet& controls, ControlsByDll& others, RunStatus& status, std::optional<std::wstring> url);
    virtual ~HostObject() = default;

    IUnknown* InterfaceFor(REFIID riid);

    static const DispatchMember<HostObject> kMembers[];
    static const size_t kMemberCount;
    static const wchar_t kObjectName[];

private:
    void Log(const ScriptArgs& args, ScriptResult& result);
    void Pump(const ScriptArgs& args, ScriptResult& result);
    void Exit(const ScriptArgs& args, ScriptResult& result);
    void CreateControl(const ScriptArgs& args, ScriptResult& result);
    void ReleaseControl(const ScriptArgs& args, ScriptResult& result);
    void WriteText(const ScriptArgs& args, ScriptResult& result);
    void ReadText(const ScriptArgs& args, ScriptResult& result);
    void RemoveFilePath(const ScriptArgs& args, ScriptResult& result);
    void MakeFolder(const ScriptArgs& args, ScriptResult& result);
    void RemoveFolder(const ScriptArgs& args, ScriptResult& result);
    void Environment(const ScriptArgs& args, ScriptResult& result);
    void Url(const ScriptArgs& args, ScriptResult& result);
    void Screenshot(const ScriptArgs& args, ScriptResult& result);
    void Click(const ScriptArgs& args, ScriptResult& result);
    void ThreadId(const ScriptArgs& args, ScriptResult& result);
    void Clock(const ScriptArgs& args, ScriptResult& result);

    // The window of the control that is the first argument.
    HWND ControlWindow(const ScriptArgs& args) const;
    [[noreturn]] void Unwind() const;

    ControlSet& controls_;
    ControlsByDll& others_;
    RunStatus& status_;
    std::optional<std::wstring> url_;
};
