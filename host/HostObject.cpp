/*
 * Carries out the members that page script reaches through `host`. NamedDispatch finds the member
 * in kMembers and calls it with the arguments and a result to fill; the member hands the work to a
 * helper or to one of the referenced objects and reports failure by throwing. Controls come from
 * `controls_`, or from `others_` when the page names a DLL. An exit request is kept in `status_`,
 * and Unwind then ends the running script.
 */
#include "HostObject.h"

#include <utility>

#include "ConsoleText.h"
#include "HostFiles.h"
#include "MessagePump.h"
#include "PointerInput.h"
#include "Screenshot.h"

using Microsoft::WRL::ComPtr;

// The position fixes the DISPID: log is 1 and url is 12. Moving an entry changes its DISPID, but
// script that asks by name still finds it.
const DispatchMember<HostObject> HostObject::kMembers[] = {
    {L"log", false, &HostObject::Log},
    {L"pump", false, &HostObject::Pump},
    {L"exit", false, &HostObject::Exit},
    {L"createControl", false, &HostObject::CreateControl},
    {L"releaseControl", false, &HostObject::ReleaseControl},
    {L"writeFile", false, &HostObject::WriteText},
    {L"readFile", false, &HostObject::ReadText},
    {L"removeFile", false, &HostObject::RemoveFilePath},
    {L"makeDirectory", false, &HostObject::MakeFolder},
    {L"removeDirectory", false, &HostObject::RemoveFolder},
    {L"env", false, &HostObject::Environment},
    {L"url", true, &HostObject::Url},
    {L"screenshot", false, &HostObject::Screenshot},
    {L"click", false, &HostObject::Click},
    {L"threadId", true, &HostObject::ThreadId},
    {L"clock", false, &HostObject::Clock},
};
// The header declares the array without a bound, so its size is known only after the definition
// above. NamedDispatch uses this count as the upper limit for DISPIDs.
const size_t HostObject::kMemberCount = sizeof kMembers / sizeof kMembers[0];
const wchar_t HostObject::kObjectName[] = L"host";

namespace {

void SetOptionalText(ScriptResult& result, const std::optional<std::wstring>& text) {
    if (text)
        result.SetText(*text);
    else
        result.SetNull();
}

}  // namespace

HostObject::HostObject(ControlSet& controls, ControlsByDll& others, RunStatus& status, std::optional<std::wstring> url)
    : controls_(controls), others_(others), status_(status), url_(std::move(url)) {}

IUnknown* HostObject::InterfaceFor(REFIID riid) {
    // Both interfaces give the same pointer, as COM identity requires. It is returned without an
    // AddRef.
    if (riid == IID_IUnknown || riid == IID_IDispatch) return static_cast<IDispatch*>(this);
    return nullptr;
}

// Stops the running script at once: an exception that the site knows not to
// report, since the page asked to exit.
void HostObject::Unwind() const { throw ScriptFault{L"host.exit(" + std::to_wstring(status_.RequestedExit()) + L")"}; }

void HostObject::Log(const ScriptArgs& args, ScriptResult&) {
    std::wstring line;
    for (unsigned i = 0; i < args.Count(); ++i) {
        if (i > 0) line += L' ';
        line += DisplayText(args.Value(i));
    }
    WriteOutLine(line);
}

void HostObject::Pump(const ScriptArgs& args, ScriptResult&) {
    // A missing or negative time counts as 0, which handles queued messages without waiting for
    // more.
    const long ms = args.IsMissing(0) ? 0 : args.Integer(0, L"ms");
    PumpMessages(ms > 0 ? static_cast<unsigned long>(ms) : 0, status_);
    // A pumped message may have run script that called host.exit. The request is then in
    // `status_`, and the script that is waiting in pump is stopped here as well.
    if (status_.ExitRequested()) Unwind();
}

void HostObject::Exit(const ScriptArgs& args, ScriptResult&) {
    // The request must be recorded before Unwind, which reads the code back for its message. The
    // record also outlasts the exception if native code in between drops it.
    status_.RequestExit(args.IsMissing(0) ? 0 : static_cast<int>(args.Integer(0, L"code")));
    Unwind();
}

void HostObject::CreateControl(const ScriptArgs& args, ScriptResult& result) {
    ComPtr<IDispatch> control = args.IsMissing(0) ? controls_.Add() : others_.Add(args.Text(0, L"path"));
    result.SetDispatch(control.Get());
}

void HostObject::ReleaseControl(const ScriptArgs& args, ScriptResult& result) {
    const VARIANT& value = args.Value(0);
    IUnknown* object = V_VT(&value) == VT_DISPATCH  ? V_DISPATCH(&value)
                       : V_VT(&value) == VT_UNKNOWN ? V_UNKNOWN(&value)
                                                    : nullptr;
    if (object == nullptr) throw HostError{L"the argument must be a control"};
    // `others_` is asked only when `controls_` does not know the object; false means that neither
    // held it.
    result.SetBool(controls_.Remove(object) || others_.Remove(object));
}

void HostObject::WriteText(const ScriptArgs& args, ScriptResult&) {
    WriteTextFile(args.Text(0, L"path"), args.Text(1, L"text"));
}

void HostObject::ReadText(const ScriptArgs& args, ScriptResult& result) {
    SetOptionalText(result, ReadTextFile(args.Text(0, L"path")));
}

void HostObject::RemoveFilePath(const ScriptArgs& args, ScriptResult& result) {
    result.SetBool(RemoveFileAt(args.Text(0, L"path")));
}

void HostObject::MakeFolder(const ScriptArgs& args, ScriptResult& result) {
    result.SetBool(MakeDirectoryAt(args.Text(0, L"path")));
}

void HostObject::RemoveFolder(const ScriptArgs& args, ScriptResult& result) {
    result.SetBool(RemoveDirectoryAt(args.Text(0, L"path")));
}

void HostObject::Environment(const ScriptArgs& args, ScriptResult& result) {
    const std::wstring name = args.Text(0, L"name");
    // A size of 0 can mean a variable that is not set or a failure that left no error code.
    // Clearing the last error first keeps an old code from being taken for "not found", so that
    // script gets null only for a variable that is really missing.
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return result.SetNull();
        return result.SetText(std::wstring());
    }
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name.c_str(), &value[0], size);
    // The first call counts the closing null and the second does not: for the value abc, `size` is
    // 4 and `length` is 3. A `length` of `size` or more means that the value grew between the
    // calls, and the result is then empty text.
    value.resize(length < size ? length : 0);
    result.SetText(value);
}

void HostObject::Url(const ScriptArgs&, ScriptResult& result) { SetOptionalText(result, url_); }

HWND HostObject::ControlWindow(const ScriptArgs& args) const {
    const VARIANT& value = args.Value(0);
    IUnknown* object = V_VT(&value) == VT_DISPATCH ? V_DISPATCH(&value) : nullptr;
    // Only the page's own set is searched, so a control made from another DLL ends in the error
    // below.
    const HWND window = controls_.WindowOf(object);
    if (window == nullptr) throw HostError{L"the first argument must be a control of the page with a window"};
    return window;
}

void HostObject::Screenshot(const ScriptArgs& args, ScriptResult& result) {
    result.SetText(CaptureWindowPng(ControlWindow(args), args.Text(1, L"path")));
}

void HostObject::Click(const ScriptArgs& args, ScriptResult&) {
    const HWND window = ControlWindow(args);
    ClickAt(window, POINT{args.Integer(1, L"x"), args.Integer(2, L"y")});
}

void HostObject::ThreadId(const ScriptArgs&, ScriptResult& result) {
    result.SetNumber(static_cast<double>(GetCurrentThreadId()));
}

// For timing from script, where Date counts whole milliseconds.
void HostObject::Clock(const ScriptArgs&, ScriptResult& result) {
    // The counter starts at an arbitrary point, so only differences between two readings mean
    // something. Dividing as doubles keeps the fractions: 25000 ticks at 10000000 per second are
    // 2.5 ms.
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    result.SetNumber(1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart));
}
