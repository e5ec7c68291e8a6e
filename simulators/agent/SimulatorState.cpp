#include "SimulatorState.h"

SimulatorState& State() {
    static SimulatorState state;
    return state;
}

void EndDeviceSession(SimulatorState& state) {
    state.initialised = false;
    state.registrations.clear();
    state.instances.clear();
    // As the device numbers them: from the first again after each stop.
    state.nextInstance = kFirstInstance;
    state.sessions.clear();
    state.pendingEvents.clear();
    state.eventsChanged.notify_all();
}

void ResetState(SimulatorState& state) {
    EndDeviceSession(state);
    state.callCounts.clear();
    state.nextSession = kFirstSession;
    state.installedApplets.clear();
}
