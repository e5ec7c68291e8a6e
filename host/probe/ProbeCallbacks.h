#pragma once
// Script functions run by the probe (run, runLater): at once, or from the
// thread's message loop as a control runs an event callback.

class SiteProbe;

// Drops what `owner` still had to run from the message loop.
void CancelCallbacks(SiteProbe* owner);
