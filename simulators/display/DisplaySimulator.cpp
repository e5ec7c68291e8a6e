// Simulator of the secure-display library for the loading tests: every entry
// point exists, checks its out pointers and answers success. Its events are
// in DisplayEvents.cpp.

#include "display/DisplayLibrary.h"

// Turns each entry of the library's list into a declaration. A definition below whose parameters
// differ from the list then fails to compile, since C linkage allows no overloads.
#define ZORSIM_DECLARE_ENTRY_POINT(name, parameters) extern "C" MekStatus MEK_API name parameters;
MEK_DISPLAY_ENTRY_POINTS(ZORSIM_DECLARE_ENTRY_POINT)
#undef ZORSIM_DECLARE_ENTRY_POINT

namespace {

constexpr MekStatus kInvalidArgument = 1;
// Version 1.0.0.
constexpr uint32_t kVersion = 0x01000000;

// Stores value through out, or refuses a null out. T is deduced from both arguments and must
// agree, which is why callers write 1u and 0u for uint32_t.
template <class T>
MekStatus Answer(T* out, T value) {
    if (out == nullptr) return kInvalidArgument;
    *out = value;
    return kMekOk;
}

}  // namespace

// No state is kept: each successful call hands out the same handle, 1.
extern "C" MekStatus MEK_API MEKInit(uint32_t, const char*, uint32_t* initHandle) { return Answer(initHandle, 1u); }

extern "C" MekStatus MEK_API MEKDeInit(uint32_t) { return kMekOk; }

extern "C" MekStatus MEK_API MEKEstablishSession(const uint32_t* request, uint32_t* session) {
    // The request is checked first, so a null one leaves session untouched.
    return request == nullptr ? kInvalidArgument : Answer(session, 1u);
}

extern "C" MekStatus MEK_API MEKCloseSession(uint32_t) { return kMekOk; }

extern "C" MekStatus MEK_API MEKCreateStdImage(uint32_t, const uint16_t* position, const uint8_t* record, uint32_t,
                                               uint32_t, uint32_t) {
    // Only the pointers are checked; the record's contents are not read.
    return position == nullptr || record == nullptr ? kInvalidArgument : kMekOk;
}

extern "C" MekStatus MEK_API MEKMouseDown(uint32_t, uint32_t, const uint16_t* point) {
    return point == nullptr ? kInvalidArgument : kMekOk;
}

extern "C" MekStatus MEK_API MEKMouseUp(uint32_t, uint32_t, const uint16_t* point) {
    return point == nullptr ? kInvalidArgument : kMekOk;
}

extern "C" MekStatus MEK_API MEKSubmitInput(uint32_t, uint32_t, uint32_t, const wchar_t*) { return kMekOk; }

extern "C" MekStatus MEK_API MEKSubmitInputAndGetResponse(uint32_t, uint32_t, uint32_t* length, uint8_t*) {
    // Reports an empty response and leaves the buffer alone, so a null buffer is accepted.
    return Answer(length, 0u);
}

extern "C" MekStatus MEK_API MEKReleaseImage(uint32_t, uint32_t) { return kMekOk; }

extern "C" MekStatus MEK_API MEKClearInput(uint32_t, uint32_t) { return kMekOk; }

extern "C" MekStatus MEK_API MEKSetStreamKey(uint32_t, uint32_t, const uint8_t*) { return kMekOk; }

extern "C" MekStatus MEK_API MEKSubmitFrame(uint32_t, uint32_t, const uint16_t* position, uint32_t, const uint8_t*) {
    // The frame bytes are ignored, whatever they hold.
    return position == nullptr ? kInvalidArgument : kMekOk;
}

extern "C" MekStatus MEK_API MEKSendRecv(uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t*, uint32_t* replyLength,
                                         uint8_t*, uint32_t) {
    // A reply of length 0 fits any capacity, so neither the capacity nor the reply buffer is
    // looked at.
    return Answer(replyLength, 0u);
}

extern "C" MekStatus MEK_API MEKRepaintImage(uint32_t, uint32_t) { return kMekOk; }

extern "C" MekStatus MEK_API MEKGetVersion(uint32_t* version) { return Answer(version, kVersion); }

extern "C" MekStatus MEK_API MEKStatusToString(wchar_t* buffer, uint32_t capacity, MekStatus) {
    // Capacity 0 has no room even for the NUL written below.
    if (buffer == nullptr || capacity == 0) return kInvalidArgument;
    // The text is empty for every status.
    buffer[0] = L'\0';
    return kMekOk;
}
