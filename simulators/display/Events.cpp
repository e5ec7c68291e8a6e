// Event registration of a session, and the test export that fires event
// records at the last registration from a thread of the simulator, as the
// library does.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

#include "Device.h"
#include "Exports.h"

using namespace ZorSimDisplay;

namespace {

constexpr size_t kRecordSize = 20;

// Copied in full for the thread, so later registrations or a reset do not touch a series under
// way.
struct Series {
    MekEventCallback callback;
    uint8_t record[kRecordSize];
    uint32_t count;
    uint32_t firstDelayMs;
    uint32_t intervalMs;
    HMODULE module;
};

DWORD WINAPI FireSeries(void* parameter) {
    const std::unique_ptr<Series> series(static_cast<Series*>(parameter));
    // The first delay stands apart from the interval: with both 200 and count 3, records go out at
    // about 200, 400 and 600 ms; with first delay 0, at 0, 200 and 400.
    Sleep(series->firstDelayMs);
    for (uint32_t i = 0; i < series->count; ++i) {
        if (i > 0) Sleep(series->intervalMs);
        series->callback(series->record);
    }
    const HMODULE module = series->module;
    // Releasing the library and ending the thread must be one call, because the thread's own code
    // may be unmapped with the last reference.
    FreeLibraryAndExitThread(module, 0);
}

// count records at target from a thread of the simulator, which holds a
// reference on the library while they are under way.
MekStatus StartSeries(const EventTarget& target, uint32_t status, uint32_t flags, uint32_t count, uint32_t firstDelayMs,
                      uint32_t intervalMs) {
    if (target.callback == nullptr) return kInvalidArgument;
    auto series = std::make_unique<Series>();
    series->callback = target.callback;
    std::memset(series->record, 0, kRecordSize);
    // Only the low byte of flags fits: 0x101 is sent as 0x01.
    series->record[0] = static_cast<uint8_t>(flags);
    std::memcpy(series->record + 12, &status, sizeof status);
    std::memcpy(series->record + 16, &target.window, sizeof target.window);
    series->count = count;
    series->firstDelayMs = firstDelayMs;
    series->intervalMs = intervalMs;
    // Adds the reference FireSeries gives up at its end. It must be taken before the thread
    // starts, or the library could be unloaded under it.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&FireSeries),
                            &series->module))
        return kNoEventThread;
    const HANDLE thread = CreateThread(nullptr, 0, FireSeries, series.get(), 0, nullptr);
    if (thread == nullptr) {
        // The thread that would have dropped the reference does not exist.
        FreeLibrary(series->module);
        return kNoEventThread;
    }
    // Ownership passes only once the thread exists; on the earlier returns the unique_ptr still
    // frees the series.
    series.release();  // now the thread's
    CloseHandle(thread);
    return kMekOk;
}

// kEventsAfterRegistrationVariable as "status,flags,count,intervalMs", or
// nothing when unset or not of that form.
void FireAfterRegistration(const EventTarget& target) {
    char text[64] = {};
    const DWORD length = GetEnvironmentVariableA(kEventsAfterRegistrationVariable, text, sizeof text);
    // 0 means unset or empty. When the value does not fit, the call returns the size needed, at
    // least 65 here, instead of the length.
    if (length == 0 || length >= sizeof text) return;
    unsigned status = 0, flags = 0, count = 0, intervalMs = 0;
    // All four numbers are required: "0,1,3,200" gives status 0, flags 1 and three records 200 ms
    // apart, while "0,1,3" fires nothing.
    if (std::sscanf(text, "%u,%u,%u,%u", &status, &flags, &count, &intervalMs) != 4) return;
    // The interval doubles as first delay, which leaves the registering call time to return. The
    // result is dropped, so a series that cannot start does not fail the registration.
    StartSeries(target, status, flags, count, intervalMs, intervalMs);
}

}  // namespace

extern "C" MekStatus MEK_API MEKRegisterEvents(uint32_t session, const uint32_t* eventMask, MekEventCallback callback,
                                               void* window) {
    if (eventMask == nullptr || callback == nullptr) return kInvalidArgument;
    // With no buffer the call returns the size needed, which is non-zero for any variable with a
    // value.
    if (GetEnvironmentVariableA(kRefuseEventsVariable, nullptr, 0) != 0) return kEventsRefused;
    return WithDevice([&](Device& device) {
        const auto found = device.sessions.find(session);
        if (found == device.sessions.end()) return kUnknownSession;
        found->second.eventsRegistered = true;
        found->second.callback = callback;
        // One target for the whole device: a registration in another session replaces it.
        device.lastEvents = EventTarget{callback, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))};
        // The lock is held here, but callbacks run on the new thread, which does not hold it; one
        // that calls a locking export waits until this call lets go.
        FireAfterRegistration(device.lastEvents);
        return kMekOk;
    });
}

extern "C" MekStatus MEK_API SIM_FireDisplayEvents(uint32_t status, uint32_t flags, uint32_t count,
                                                   uint32_t intervalMs) {
    // Copies the target under the lock and starts the thread after releasing it. Before any
    // registration the callback is null and StartSeries answers kInvalidArgument.
    const EventTarget target = WithDevice([](Device& device) { return device.lastEvents; });
    return StartSeries(target, status, flags, count, 0, intervalMs);
}

// Tests cast the looked-up address to this type, so a mismatch has to fail at build time.
static_assert(std::is_same_v<decltype(&SIM_FireDisplayEvents), SIM_FireDisplayEventsFn>,
              "SIM_FireDisplayEvents signature");
