#pragma once
// The simulated device: all state of one loaded simulator library.
//
// Export calls arrive on the callers' threads and events leave from the
// simulator's event thread, so every member is guarded by `lock`: export
// calls hold it for the whole call (ExportCall), the event thread while it
// reads the queue but not while a callback runs, so that a callback may call
// back into the library.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ProvisioningMessages.h"
#include "SecretBytes.h"
#include "agent/AgentLibrary.h"

using Clock = std::chrono::steady_clock;

inline constexpr uint32_t kFirstInstance = 1;
inline constexpr int32_t kFirstSession = 0x1000;

// Who a provisioning session belongs to: an application name (second
// generation) or an instance (third generation).
struct SessionOwner {
    std::string app;
    uint32_t instance = 0;

    bool operator==(const SessionOwner& other) const { return app == other.app && instance == other.instance; }
};

// Where a session stands: opened -> greeted (the device's hello handed out)
// -> provisioned (the server's provision message taken) -> acknowledged
// (the device's acknowledgement handed out); it ends with its token from
// provisioned or acknowledged.
enum class ProvisioningStep { Opened, Greeted, Provisioned, Acknowledged };

struct ProvisioningSession {
    SessionOwner owner;
    ProvisioningStep step = ProvisioningStep::Opened;
    Nonce nonce{};
    uint8_t digits = 0;
    uint64_t counter = 0;
    SecretBytes secret;
};

struct AppInstance {
    std::string app;
    TavEventCallback3 callback = nullptr;
    void* context = nullptr;
};

// One series of events for one registration; fires `remaining` times.
struct PendingEvent {
    std::string app;  // second-generation target, with appCallback
    TavEventCallback2 appCallback = nullptr;
    uint32_t instance = 0;  // third-generation target, with instanceCallback
    TavEventCallback3 instanceCallback = nullptr;
    void* context = nullptr;
    std::vector<uint8_t> data;
    uint8_t source = 0;
    uint32_t remaining = 0;
    Clock::duration interval{};
    // Each event carries its number in the series after data (EventNumbered).
    bool numbered = false;
    uint32_t number = 1;
};

struct SimulatorState {
    std::mutex lock;
    std::condition_variable eventsChanged;

    std::map<std::string, uint32_t> callCounts;
    bool initialised = false;
    std::map<std::string, TavEventCallback2> registrations;
    std::map<uint32_t, AppInstance> instances;
    uint32_t nextInstance = kFirstInstance;
    std::map<int32_t, ProvisioningSession> sessions;
    int32_t nextSession = kFirstSession;
    std::map<std::string, uint32_t> installedApplets;  // identifier -> package size
    std::multimap<Clock::time_point, PendingEvent> pendingEvents;
    bool eventThreadRunning = false;
};

SimulatorState& State();

// What TAV_DeInit ends: registrations, instances, sessions, pending events.
// Installed applets stay on the device. Caller holds the lock.
void EndDeviceSession(SimulatorState& state);

// Back to the state after load. Caller holds the lock.
void ResetState(SimulatorState& state);
