#pragma once
// One run of a page: its files read, its control made and sited, its script
// run and the messages pumped, then everything closed in order.
#include "HostOptions.h"

// The exit status: 0, 1 after a script error, or the page's host.exit code.
// A HostError when the host itself cannot do its part.
int RunPage(const HostOptions& options);
