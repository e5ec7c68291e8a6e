/*
 * Counts deliveries twice, per thread and for the process: the first lets a delivering thread skip
 * the wait, the second is what other threads wait on until it falls to zero or time runs out.
 */
#include "events/DeliveryState.h"

#include <atomic>

namespace OrvexWebAPI {

namespace DeliveryBusy {

namespace {

struct State {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE cleared = CONDITION_VARIABLE_INIT;
    std::atomic<long> deliveries{0};
};

State& Shared() {
    static State state;
    return state;
}

thread_local long deliveries_here = 0;

}  // namespace

Scope::Scope() {
    State& state = Shared();
    ++deliveries_here;
    AcquireSRWLockExclusive(&state.lock);
    ++state.deliveries;
    ReleaseSRWLockExclusive(&state.lock);
}

Scope::~Scope() {
    State& state = Shared();
    --deliveries_here;
    // Changed under the lock so that a waiter cannot miss the wake between reading the count and
    // falling asleep.
    AcquireSRWLockExclusive(&state.lock);
    --state.deliveries;
    ReleaseSRWLockExclusive(&state.lock);
    WakeAllConditionVariable(&state.cleared);
}

bool OnThisThread() { return deliveries_here > 0; }

void WaitUntilClear(DWORD maxWaitMs) {
    if (OnThisThread()) return;
    State& state = Shared();
    const ULONGLONG deadline = GetTickCount64() + maxWaitMs;
    AcquireSRWLockExclusive(&state.lock);
    while (state.deliveries.load() > 0) {
        // Woken early with deliveries left, it sleeps for the rest: 200 ms into a 500 ms limit
        // leaves 300.
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline ||
            !SleepConditionVariableSRW(&state.cleared, &state.lock, static_cast<DWORD>(deadline - now), 0))
            break;
    }
    ReleaseSRWLockExclusive(&state.lock);
}

}  // namespace DeliveryBusy

}  // namespace OrvexWebAPI
