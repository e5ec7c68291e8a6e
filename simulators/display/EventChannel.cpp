// The event channel: records queued per session under one lock, fired by one
// thread of the simulator that holds a reference on the library while it
// runs and on the callback's module while the callback runs.
#include "EventChannel.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <optional>

#include "framework/Owners.h"

namespace ZorSimDisplay {

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kRecordSize = 20;

struct Registration {
    MekEventCallback callback;
    uint32_t window;
};

struct Queued {
    uint64_t id;
    uint32_t session;
    EventSeries series;  // its count: the records still to fire
    Clock::time_point due;
};

// A record on its way to a callback, carried out of the lock.
struct Delivery {
    Registration target;
    uint8_t record[kRecordSize];
};

struct Channel {
    std::mutex lock;
    std::condition_variable changed;
    std::map<uint32_t, Registration> registrations;
    // Keeps its value when that session is forgotten; QueueEvents then finds no registration for
    // it and refuses.
    uint32_t lastSession = 0;
    std::list<Queued> queue;  // in the order queued
    uint64_t nextId = 1;
    // Changed only under the lock. The thread clears it in the same hold in which it found the
    // queue empty, so a record queued later starts a new thread.
    bool threadRunning = false;
    uint32_t deliveringTo = 0;  // the session whose callback runs; 0: none
    DWORD deliveringThread = 0;
};

Channel& TheChannel() {
    static Channel channel;
    return channel;
}

// Bytes not written here stay zero. Only the low byte of flags fits, so flags 0x102 arrive as 2;
// status fills bytes 12 to 15 and window bytes 16 to 19.
Delivery DeliveryOf(const Registration& target, const EventSeries& series) {
    Delivery delivery{target, {}};
    delivery.record[0] = static_cast<uint8_t>(series.flags);
    std::memcpy(delivery.record + 12, &series.status, sizeof series.status);
    std::memcpy(delivery.record + 16, &target.window, sizeof target.window);
    return delivery;
}

// Takes the record due first (the earlier queued of two due together),
// waiting until it is due; none once the queue has run dry.
std::optional<Delivery> NextDelivery(Channel& channel, std::unique_lock<std::mutex>& held) {
    while (!channel.queue.empty()) {
        const auto next = std::min_element(channel.queue.begin(), channel.queue.end(),
                                           [](const Queued& a, const Queued& b) { return a.due < b.due; });
        // Copied because the wait below lets go of the lock, and ForgetEvents may erase the entry
        // meanwhile. For the same reason the search starts over after each wait, which also picks
        // up a newly queued record that is due earlier.
        const Clock::time_point due = next->due;
        if (Clock::now() < due) {
            channel.changed.wait_until(held, due);
            continue;
        }
        const uint32_t session = next->session;
        const EventSeries series = next->series;
        // The count is at least 1 here, since QueueEvents queues no empty series. With count 3 and
        // intervalMs 100, the entry is taken at about 0, 100 and 200 ms after its first due time,
        // then erased. The next due time runs from now, not from the last one, so a slow callback
        // delays the series instead of causing a burst.
        if (--next->series.count == 0)
            channel.queue.erase(next);
        else
            next->due = Clock::now() + std::chrono::milliseconds(series.intervalMs);
        const auto found = channel.registrations.find(session);
        if (found == channel.registrations.end()) continue;
        // Set in the same hold of the lock that took the record, so ForgetEvents either still
        // finds the record in the queue or sees that its delivery is under way.
        channel.deliveringTo = session;
        channel.deliveringThread = GetCurrentThreadId();
        return DeliveryOf(found->second, series);
    }
    return std::nullopt;
}

// A callback whose module has gone is not called.
void Deliver(const Delivery& delivery) {
    HMODULE module = nullptr;
    // Without the unchanged-refcount flag this call adds a reference, which keeps the callback's
    // code loaded until pinned goes out of scope.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(delivery.target.callback), &module))
        return;
    const OrvexWebAPI::UniqueModule pinned(module);
    delivery.target.callback(delivery.record);
}

// Runs until the queue is dry. The lock is dropped around each callback so that it can register,
// queue or forget events, and the notice afterwards wakes a ForgetEvents waiting for that callback
// to end.
DWORD WINAPI FireQueued(void* library) {
    Channel& channel = TheChannel();
    {
        std::unique_lock<std::mutex> held(channel.lock);
        for (auto delivery = NextDelivery(channel, held); delivery; delivery = NextDelivery(channel, held)) {
            held.unlock();
            Deliver(*delivery);
            held.lock();
            channel.deliveringTo = 0;
            channel.deliveringThread = 0;
            channel.changed.notify_all();
        }
        channel.threadRunning = false;
    }
    // Drops the library reference and ends the thread in one call, because returning into this
    // code after a plain FreeLibrary could run unloaded memory. It never returns and runs no
    // destructors, so the block above has to release the lock first.
    FreeLibraryAndExitThread(static_cast<HMODULE>(library), 0);
}

bool StartThread() {
    HMODULE library = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&FireQueued), &library))
        return false;
    // Taken before the thread exists, so the library cannot unload between its creation and its
    // first instruction. If creation fails, the reference is given back here.
    OrvexWebAPI::UniqueModule reference(library);
    const HANDLE thread = CreateThread(nullptr, 0, FireQueued, library, 0, nullptr);
    if (thread == nullptr) return false;
    reference.release();  // now the thread's
    CloseHandle(thread);
    return true;
}

bool Forgotten(const std::vector<uint32_t>& sessions, uint32_t session) {
    return std::find(sessions.begin(), sessions.end(), session) != sessions.end();
}

}  // namespace

// Registering a session again replaces its callback and window. Records already queued go to the
// new ones, as the target is looked up only when a record is due.
void RegisterEvents(uint32_t session, MekEventCallback callback, uint32_t window) {
    Channel& channel = TheChannel();
    std::lock_guard<std::mutex> guard(channel.lock);
    channel.registrations[session] = Registration{callback, window};
    channel.lastSession = session;
}

// A callback that forgets its own session's events cannot wait for itself.
void ForgetEvents(const std::vector<uint32_t>& sessions) {
    Channel& channel = TheChannel();
    std::unique_lock<std::mutex> held(channel.lock);
    for (const uint32_t session : sessions) channel.registrations.erase(session);
    channel.queue.remove_if([&](const Queued& queued) { return Forgotten(sessions, queued.session); });
    channel.changed.notify_all();
    const DWORD self = GetCurrentThreadId();
    // On return no callback of these sessions is running, unless this is the delivering thread
    // itself, so the caller may then let go of what the callback uses.
    channel.changed.wait(held, [&] {
        return channel.deliveringThread == self || !Forgotten(sessions, channel.deliveringTo);
    });
}

MekStatus QueueEvents(uint32_t session, const EventSeries& series) {
    Channel& channel = TheChannel();
    uint64_t id = 0;
    bool start = false;
    {
        std::lock_guard<std::mutex> guard(channel.lock);
        if (channel.registrations.count(session) == 0) return kInvalidArgument;
        if (series.count == 0) return kMekOk;
        id = channel.nextId++;
        channel.queue.push_back({id, session, series, Clock::now() + std::chrono::milliseconds(series.firstDelayMs)});
        // The flag is raised before the thread exists, so a second caller arriving meanwhile only
        // queues its series and does not start another thread.
        start = !channel.threadRunning;
        channel.threadRunning = true;
        channel.changed.notify_all();
    }
    if (!start || StartThread()) return kMekOk;
    std::lock_guard<std::mutex> guard(channel.lock);
    channel.threadRunning = false;
    channel.queue.remove_if([&](const Queued& queued) { return queued.id == id; });
    return kNoEventThread;
}

MekStatus QueueAtLastRegistration(const EventSeries& series) {
    uint32_t session = 0;
    {
        Channel& channel = TheChannel();
        std::lock_guard<std::mutex> guard(channel.lock);
        // Read in its own block because QueueEvents takes the same lock, which a thread cannot
        // lock twice.
        session = channel.lastSession;
    }
    return QueueEvents(session, series);
}

// Queues a single record without delay. A session with no registration gets none: QueueEvents
// refuses it and the answer is ignored.
void SignalInput(uint32_t session, uint32_t status, uint32_t flags) {
    QueueEvents(session, EventSeries{status, flags, 1, 0, 0});
}

}  // namespace ZorSimDisplay
