#include "events/AgentCallbacks.h"

#include <windows.h>

#include <chrono>
#include <memory>

#include "events/AgentEventState.h"
#include "events/PostRetry.h"
#include "events/WindowRegistry.h"
#include "platform/DebugLog.h"

namespace OrvexWebAPI {

namespace {

constexpr char kTag[] = "pTAV:EventTemplate";
// How long an agent thread waits for room in a full backlog, and how long it
// tries a full queue.
constexpr auto kFullBacklogWait = std::chrono::seconds(5);
constexpr auto kFullQueueRetry = std::chrono::seconds(5);

PostOutcome PostOnce(HWND window, uint32_t key) {
    if (PostMessageA(window, AgentEventState::kAgentEventMessage, key, 0)) return PostOutcome::Posted;
    return GetLastError() == ERROR_NOT_ENOUGH_QUOTA ? PostOutcome::QueueFull : PostOutcome::Refused;
}

// The page's thread, calling back inside its own work, would wait for itself.
std::chrono::steady_clock::duration BacklogPatience(HWND window) {
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) return std::chrono::seconds(0);
    return kFullBacklogWait;
}

// The payload stays in the outbox from before the post until the page's
// thread takes it; a post that fails takes back what its message would have
// taken. The control may have let go of the window meanwhile: nothing is
// kept for it then. A message already under way takes the payload along.
void Post(const EventTarget* owner, HWND window, std::unique_ptr<EventPayload> payload) {
    EventOutbox& outbox = AgentEventState::Outbox();
    const EventOutbox::Putting putting = outbox.Put(
        window, std::move(payload), [&] { return WindowRegistry::WindowOfControl(owner) == window; },
        [window] { return BacklogPatience(window); });
    if (putting.key == 0) return;
    if (!putting.post || PostWithRetry([&] { return PostOnce(window, putting.key); }, [] { Sleep(1); },
                                       kFullQueueRetry)) {
        DebugLog(true, kTag, "%s\n", "CallbackEvent Exit");
        return;
    }
    outbox.Withdraw(putting.key, window);
}

void Route(const EventTarget* owner, std::unique_ptr<EventPayload> payload) {
    const HWND window = WindowRegistry::WindowOfControl(owner);
    if (window != nullptr) Post(owner, window, std::move(payload));
}

}  // namespace

void TAV_API CallbackEvent(const char* appName, uint32_t dataLength, const uint8_t* data, uint8_t source) noexcept {
    DebugLog(true, kTag, "%s\n", "CallbackEvent");
    if (appName == nullptr || data == nullptr || dataLength == 0) return;
    try {
        auto payload = std::make_unique<EventPayload>(appName, data, dataLength, source);
        const auto owner = AgentEventState::OwnerOfApp(payload->AppName());
        if (owner) Route(*owner, std::move(payload));
    } catch (...) {
        // Memory exhausted: the event is dropped.
    }
}

void TAV_API CallbackEvent(uint32_t, uint32_t dataLength, const uint8_t* data, uint8_t source, void* context) noexcept {
    DebugLog(true, kTag, "%s\n", "CallbackEvent");
    if (data == nullptr || dataLength == 0) return;
    try {
        const uintptr_t key = reinterpret_cast<uintptr_t>(context);
        const auto route = AgentEventState::InstanceRoute(key);
        if (!route || route->appName.empty()) return;
        auto payload = std::make_unique<EventPayload>(route->appName.c_str(), data, dataLength, source);
        payload->route = key;
        Route(static_cast<const EventTarget*>(route->owner), std::move(payload));
    } catch (...) {
        // Memory exhausted: the event is dropped.
    }
}

}  // namespace OrvexWebAPI
