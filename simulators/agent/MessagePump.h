#pragma once
// What a library that shows something while it works does with the calling
// thread's messages (SimulatorSettings.h, kPumpMessagesIn).

// Dispatches the messages queued for the calling thread until none is left.
// A quit message stays queued for the thread's own loop.
void PumpThreadMessages();
