// The display simulator's events: MEKRegisterEvents keeps the callback and
// window, SIM_FireDisplayEvents fires records at them from a thread of its
// own, as the library does.

#include <windows.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

#include "DisplaySimulatorInterface.h"

namespace {

constexpr MekStatus kInvalidArgument = 1;
constexpr MekStatus kNoThread = 2;
// The last field, the window, starts at offset 16 and takes 4 bytes, which makes 20.
constexpr size_t kRecordSize = 20;

// One registration for the whole library: a later one replaces callback and window together, under
// the lock.
struct Registration {
    std::mutex lock;
    MekEventCallback callback = nullptr;
    uint32_t window = 0;
};

Registration& Registered() {
    static Registration registration;
    return registration;
}

// Everything the thread needs, copied, so that a new registration does not alter a series already
// started.
struct Series {
    MekEventCallback callback;
    uint8_t record[kRecordSize];
    uint32_t count;
    uint32_t intervalMs;
    HMODULE module;
};

DWORD WINAPI FireSeries(void* parameter) {
    const std::unique_ptr<Series> series(static_cast<Series*>(parameter));
    for (uint32_t i = 0; i < series->count; ++i) {
        // No wait before the first record: count 3 at 100 ms fires at about 0, 100 and 200 ms.
        if (i > 0) Sleep(series->intervalMs);
        series->callback(series->record);
    }
    const HMODULE module = series->module;
    // Drops the reference and ends the thread in one call; after a plain FreeLibrary the thread
    // might return into unmapped code.
    FreeLibraryAndExitThread(module, 0);
}

}  // namespace

extern "C" MekStatus MEK_API MEKRegisterEvents(uint32_t, const uint32_t* eventMask, MekEventCallback callback,
                                               void* window) {
    if (eventMask == nullptr || callback == nullptr) return kInvalidArgument;
    Registration& registration = Registered();
    std::lock_guard<std::mutex> hold(registration.lock);
    registration.callback = callback;
    // Only the low 32 bits of the pointer are kept, as the record has four bytes for it.
    registration.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    return kMekOk;
}

extern "C" MekStatus MEK_API SIM_FireDisplayEvents(uint32_t status, uint32_t flags, uint32_t count,
                                                   uint32_t intervalMs) {
    auto series = std::make_unique<Series>();
    {
        // The lock covers just the copying; the callback later runs without it and may register
        // again.
        Registration& registration = Registered();
        std::lock_guard<std::mutex> hold(registration.lock);
        if (registration.callback == nullptr) return kInvalidArgument;
        series->callback = registration.callback;
        std::memset(series->record, 0, kRecordSize);
        series->record[0] = static_cast<uint8_t>(flags);
        std::memcpy(series->record + 12, &status, sizeof status);
        std::memcpy(series->record + 16, &registration.window, sizeof registration.window);
    }
    series->count = count;
    series->intervalMs = intervalMs;
    // Looking the module up by an address inside it also adds a reference, which keeps FireSeries
    // loaded while the thread runs.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&FireSeries),
                            &series->module))
        return kNoThread;
    const HANDLE thread = CreateThread(nullptr, 0, FireSeries, series.get(), 0, nullptr);
    if (thread == nullptr) {
        // No thread will give the reference back, so it is dropped here.
        FreeLibrary(series->module);
        return kNoThread;
    }
    series.release();  // now the thread's
    // Closing the handle does not stop the thread.
    CloseHandle(thread);
    return kMekOk;
}

static_assert(std::is_same_v<decltype(&SIM_FireDisplayEvents), SIM_FireDisplayEventsFn>,
              "SIM_FireDisplayEvents signature");
