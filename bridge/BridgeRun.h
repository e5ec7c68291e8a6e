#pragma once
// The control's thread: a single-threaded apartment with a window of its own
// (shown only during a display session) and a message loop, so that the control's hooks, posted messages
// and secure display work as in a browser's page; the browser's requests
// come in from the reading thread and are handled here, one at a time.
#include "BridgeOptions.h"
#include "StandardStreams.h"

// Runs until the page closes or the input ends; the exit status (0).
// A HostError when the host itself cannot start.
int RunBridge(const BridgeOptions& options, const FrameStreams& streams);
