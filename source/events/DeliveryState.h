#pragma once
// DeliveryBusy: whether an event (agent or display) is being delivered to
// script on this thread: what the thread takes meanwhile is held back
// (DeliveryTurns.h).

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

}  // namespace DeliveryBusy

}  // namespace OrvexWebAPI
