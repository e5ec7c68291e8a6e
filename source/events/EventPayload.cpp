/*
 * Copies an event's name and bytes, and counts the live copies in one atomic.
 */
#include "events/EventPayload.h"

namespace OrvexWebAPI {

std::atomic<long> EventPayload::outstanding_{0};

// Null data yields no bytes, whatever dataLength says.
EventPayload::EventPayload(const char* appName, const uint8_t* data, uint32_t dataLength, uint8_t source)
    : app_name_(appName != nullptr ? appName : ""),
      data_(data, data + (data != nullptr ? dataLength : 0)),
      source_(source) {
    ++outstanding_;
}

EventPayload::~EventPayload() { --outstanding_; }

long EventPayload::Outstanding() { return outstanding_.load(); }

}  // namespace OrvexWebAPI
