/*
 * Keeps pending events in a multimap ordered by due time and delivers them from a thread that
 * lives only while the map has entries. Queue inserts an event and starts the thread when
 * eventThreadRunning is false. DeliverEvents takes the earliest event, queues its successor and
 * fires it with the lock released. The map and the flag are touched only under the state's lock,
 * and eventsChanged wakes the thread after an insertion by Queue or a cancellation.
 */
#include "EventScheduler.h"

#include <windows.h>

#include <memory>
#include <new>

#include "SimulatorInterface.h"
#include "framework/Owners.h"

namespace {

// Suits CreateThread, which reports failure as null, the value unique_ptr treats as empty.
struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using ThreadHandle = std::unique_ptr<void, HandleCloser>;

void Fire(const PendingEvent& event, const std::vector<uint8_t>& data) {
    const auto length = static_cast<uint32_t>(data.size());
    if (event.appCallback != nullptr) {
        event.appCallback(event.app.c_str(), length, data.data(), event.source);
    } else if (event.instanceCallback != nullptr) {
        event.instanceCallback(event.instance, length, data.data(), event.source, event.context);
    }
}

// The event's bytes: its data, and its number when the series is numbered.
std::vector<uint8_t> EventBytes(const PendingEvent& event) {
    std::vector<uint8_t> bytes = event.data;
    if (event.numbered) {
        // Appends the number as four bytes, lowest first: 258 becomes 02 01 00 00.
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(event.number >> shift));
    }
    return bytes;
}

// Queues the rest of the series before the event fires, so that a
// registration ended meanwhile cancels it.
void QueueNextOfSeries(SimulatorState& state, Clock::time_point due, const PendingEvent& event) {
    // remaining counts the event at hand too, so 1 means that it is the last.
    if (event.remaining <= 1) {
        return;
    }
    try {
        PendingEvent next = event;
        --next.remaining;
        ++next.number;
        // Counted from the due time, not from now, so delays do not add up: due at 1000 ms with an
        // interval of 200, the next is due at 1200 even if this one fires at 1050.
        state.pendingEvents.emplace(due + event.interval, std::move(next));
    } catch (const std::bad_alloc&) {
        // The series ends early; the event at hand still fires.
    }
}

void DeliverEvents(SimulatorState& state) noexcept {
    std::unique_lock<std::mutex> lock(state.lock);
    while (!state.pendingEvents.empty()) {
        const auto first = state.pendingEvents.begin();
        const Clock::time_point due = first->first;
        if (Clock::now() < due) {
            // The wait gives up the lock, so the first entry may be cancelled or overtaken
            // meanwhile. That is why due is a copy and the loop looks at the map again after each
            // wake.
            state.eventsChanged.wait_until(lock, due);
            continue;
        }
        const PendingEvent event = std::move(first->second);
        state.pendingEvents.erase(first);
        QueueNextOfSeries(state, due, event);
        // The callback may call an export that takes this lock, which would deadlock if it were
        // still held.
        lock.unlock();
        FireEvent(event);
        lock.lock();
    }
    // Cleared under the same hold of the lock that found the map empty, so a later Queue knows it
    // must start a new thread.
    state.eventThreadRunning = false;
}

DWORD WINAPI EventThreadMain(void* module) {
    DeliverEvents(State());
    // Frees the library and ends the thread in one call. After a separate FreeLibrary, the code to
    // return to might already be unmapped.
    FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
}

bool StartEventThread() {
    HMODULE module = nullptr;
    // With this flag alone the call also adds a reference to the module, which the new thread
    // takes over.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&EventThreadMain),
                            &module)) {
        return false;
    }
    OrvexWebAPI::UniqueModule reference(module);
    const ThreadHandle thread(CreateThread(nullptr, 0, EventThreadMain, module, 0, nullptr));
    if (!thread) {
        return false;
    }
    reference.release();  // now the thread's, given back as it exits
    return true;
}

template <typename Matches>
void CancelEvents(SimulatorState& state, Matches matches) {
    for (auto it = state.pendingEvents.begin(); it != state.pendingEvents.end();) {
        it = matches(it->second) ? state.pendingEvents.erase(it) : std::next(it);
    }
    // Lets the thread work out its wait again. With nothing left it ends now, not at the cancelled
    // due time.
    state.eventsChanged.notify_all();
}

TavStatus Queue(SimulatorState& state, Clock::time_point due, PendingEvent target) {
    std::multimap<Clock::time_point, PendingEvent>::iterator queued;
    try {
        queued = state.pendingEvents.emplace(due, std::move(target));
    } catch (const std::bad_alloc&) {
        return ZorSim::kStatusInternalFault;
    }
    if (!state.eventThreadRunning) {
        if (!StartEventThread()) {
            state.pendingEvents.erase(queued);
            return ZorSim::kStatusInternalFault;
        }
        // Set in time although the thread already exists: it first needs the state's lock, which
        // the caller still holds.
        state.eventThreadRunning = true;
    }
    state.eventsChanged.notify_all();
    return kTavOk;
}

}  // namespace

void FireEvent(const PendingEvent& target) {
    try {
        Fire(target, EventBytes(target));
    } catch (const std::bad_alloc&) {
        // This event is lost; the series goes on.
    }
}

TavStatus ScheduleEvents(SimulatorState& state, const Settings& settings, PendingEvent target) {
    if (settings.eventCount == 0) {
        return kTavOk;
    }
    target.source = settings.eventSource;
    target.remaining = settings.eventCount;
    target.interval = std::chrono::milliseconds(settings.eventDelayMs);
    target.numbered = settings.eventNumbered;
    try {
        target.data = settings.eventData;
    } catch (const std::bad_alloc&) {
        return ZorSim::kStatusInternalFault;
    }
    if (settings.eventDuringRegistration) {
        FireEvent(target);
        // With an eventCount of 3, one event fires here and two remain, the first of them due one
        // interval from now.
        if (--target.remaining == 0) {
            return kTavOk;
        }
        ++target.number;
    }
    return Queue(state, Clock::now() + target.interval, std::move(target));
}

TavStatus QueueSeries(SimulatorState& state, PendingEvent target) {
    return Queue(state, Clock::now(), std::move(target));
}

void CancelAppEvents(SimulatorState& state, const std::string& app) {
    CancelEvents(state, [&](const PendingEvent& event) { return event.appCallback != nullptr && event.app == app; });
}

void CancelInstanceEvents(SimulatorState& state, uint32_t instance) {
    // The callback test keeps out application events, whose unused instance field could happen to
    // equal this number.
    CancelEvents(state, [&](const PendingEvent& event) {
        return event.instanceCallback != nullptr && event.instance == instance;
    });
}
