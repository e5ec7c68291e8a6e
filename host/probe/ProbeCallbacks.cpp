#include "ProbeCallbacks.h"

#include <wrl/client.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "HostError.h"
#include "SiteProbe.h"
#include "framework/Owners.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::UniqueVariant;

namespace {

struct PendingCall {
    UINT_PTR timer;
    SiteProbe* owner;
    ComPtr<IDispatch> function;
};

// Calls waiting for their timer; the probe runs on the page's thread only.
std::vector<PendingCall> pendingCalls;

// Runs `function` with no arguments; its failure is the probe's to drop.
HRESULT RunFunction(IDispatch* function) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    UniqueVariant result;
    return function->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, result.get(), nullptr,
                            nullptr);
}

void CALLBACK RunPending(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    const auto found = std::find_if(pendingCalls.begin(), pendingCalls.end(),
                                    [timer](const PendingCall& call) { return call.timer == timer; });
    if (found == pendingCalls.end()) return;
    // Taken out first: the function may release the probe or queue more.
    const ComPtr<IDispatch> function = std::move(found->function);
    pendingCalls.erase(found);
    RunFunction(function.Get());
}

// Runs `function` once the message loop next dispatches a timer message.
void RunFromMessageLoop(SiteProbe* owner, IDispatch* function) {
    // Room first, so that a timer once set always has its entry.
    pendingCalls.reserve(pendingCalls.size() + 1);
    const UINT_PTR timer = SetTimer(nullptr, 0, 0, RunPending);
    if (timer == 0) throw HostFailure(L"no timer", GetLastError());
    pendingCalls.push_back(PendingCall{timer, owner, function});
}

IDispatch* FunctionArgument(const ScriptArgs& args) {
    const VARIANT& value = args.Value(0);
    if (V_VT(&value) != VT_DISPATCH || V_DISPATCH(&value) == nullptr)
        throw HostError{L"the argument must be a function"};
    return V_DISPATCH(&value);
}

}  // namespace

void CancelCallbacks(SiteProbe* owner) {
    for (auto it = pendingCalls.begin(); it != pendingCalls.end();) {
        if (it->owner != owner) {
            ++it;
            continue;
        }
        KillTimer(nullptr, it->timer);
        it = pendingCalls.erase(it);
    }
}

// run(fn): true when fn ran without an exception; the probe goes on either way.
void SiteProbe::Run(const ScriptArgs& args, ScriptResult& result) {
    result.SetBool(SUCCEEDED(RunFunction(FunctionArgument(args))));
}

void SiteProbe::RunLater(const ScriptArgs& args, ScriptResult&) { RunFromMessageLoop(this, FunctionArgument(args)); }
