/*
 * Owns the one simulated device, built on first use, and its two depths of clearing.
 */
#include "SimulatorState.h"

SimulatorState& State() {
    static SimulatorState state;
    return state;
}

void EndDeviceSession(SimulatorState& state) {
    state.initialised = false;
    state.registrations.clear();
    state.instances.clear();
    state.sessions.clear();
    state.pendingEvents.clear();
    // Wakes any waiter so that it sees the emptied queue.
    state.eventsChanged.notify_all();
}

// eventThreadRunning keeps its value here.
void ResetState(SimulatorState& state) {
    EndDeviceSession(state);
    state.callCounts.clear();
    state.nextInstance = kFirstInstance;
    state.nextSession = kFirstSession;
    state.installedApplets.clear();
}
