#pragma once
// DeliveryBusy: whether an event (agent or display) is being delivered to
// script, on this thread and anywhere in the process.
//
// An agent callback waits while a delivery runs elsewhere, so that a burst of
// events does not pile up behind a script that takes its time; it never waits
// for a delivery on its own thread (it would wait for itself), and never
// longer than it is allowed. The count is changed under a lock that waiters
// sleep on, and read atomically.
#include <windows.h>

namespace OrvexWebAPI {

namespace DeliveryBusy {

// Marks a delivery on this thread for the scope's life.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// A delivery runs on this thread.
bool OnThisThread();
// Returns when no delivery runs on another thread, at once on a thread
// that is delivering, and at the latest after maxWaitMs.
void WaitUntilClear(DWORD maxWaitMs);

}  // namespace DeliveryBusy

}  // namespace OrvexWebAPI
