#pragma once
// The page thread's message loop, run for a while so that hooks, posted
// messages and callbacks into script happen.
#include "RunStatus.h"

// Dispatches messages for `ms` milliseconds (what is queued already when 0);
// returns early once the page asked to exit.
void PumpMessages(unsigned long ms, const RunStatus& status);
