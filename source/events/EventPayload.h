#pragma once
// What an agent event carries from the agent's thread to the page's thread:
// the copy made by the agent callback, owned by the event outbox until the
// page's thread takes it. Counted while alive, so that a lost or doubly
// freed payload shows.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OrvexWebAPI {

// Script sees at most this many bytes of the agent's application name.
inline constexpr size_t kEventAppNameLimit = 32;

class EventPayload {
public:
    // appName may be null (as empty). Throws std::bad_alloc.
    EventPayload(const char* appName, const uint8_t* data, uint32_t dataLength, uint8_t source);
    EventPayload(const EventPayload&) = delete;
    EventPayload& operator=(const EventPayload&) = delete;
    ~EventPayload();

    // Payloads alive in this module.
    static long Outstanding();

    // The name as the agent gave it, which the event is routed by.
    const std::string& AppName() const { return app_name_; }
    // The name as script sees it: at most kEventAppNameLimit bytes.
    std::string ScriptName() const { return app_name_.substr(0, kEventAppNameLimit); }
    const std::vector<uint8_t>& Data() const { return data_; }
    uint32_t Source() const { return source_; }

    // The third-generation registration the event came through (0: by name).
    uintptr_t route = 0;

private:
    std::string app_name_;
    std::vector<uint8_t> data_;
    uint32_t source_;

    static std::atomic<long> outstanding_;
};

}  // namespace OrvexWebAPI
