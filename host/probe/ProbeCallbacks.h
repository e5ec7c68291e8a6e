#pragma once
// Script functions run by the probe: at once, or from the thread's message
// loop as a control runs an event callback.
#include <windows.h>
#include <oaidl.h>

class SiteProbe;

// Runs `function` with no arguments; its failure is the probe's to drop.
HRESULT RunFunction(IDispatch* function);
// Runs `function` from the message loop once it next dispatches a timer
// message; the probe keeps it until then.
void RunFromMessageLoop(SiteProbe* owner, IDispatch* function);
// Drops what `owner` still had to run.
void CancelCallbacks(SiteProbe* owner);
