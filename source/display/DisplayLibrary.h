#pragma once
// The contract with the secure-display library: its calling convention, the
// signature of each of its 18 entry points and of its event callback, and the
// entry-point names, which the adapter binds one by one. All 18 are required.
// Shared by the adapter and the display simulator; free of the Windows
// headers.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define MEK_API __stdcall
#else
#define MEK_API
#endif

// Every entry point answers a status, passed on unread except for these.
using MekStatus = int32_t;
inline constexpr MekStatus kMekOk = 0;
// MEKEstablishSession: the session is usable as with kMekOk.
inline constexpr MekStatus kMekSessionUsable = 42;

// Called with the library's event record, possibly on a thread of its own.
using MekEventCallback = uint32_t(MEK_API*)(const void* eventRecord);

// X(name, parameters) for each entry point. Session, image id and
// initialisation handle are 32-bit words the caller keeps. A point or position
// is two 16-bit values {x, y}; text is 8-bit (the applet) or UTF-16 (input,
// status text). An in/out length holds the capacity on entry and the length
// on return.
#define MEK_DISPLAY_ENTRY_POINTS(X)                                                                                 \
    X(MEKInit, (uint32_t commsMode, const char* appletId, uint32_t* initHandle))                                    \
    X(MEKDeInit, (uint32_t initHandle))                                                                             \
    /* request: {window handle, 0xFFFF, initialisation handle} */                                                   \
    X(MEKEstablishSession, (const uint32_t* request, uint32_t* session))                                            \
    X(MEKCloseSession, (uint32_t session))                                                                          \
    X(MEKCreateStdImage, (uint32_t session, const uint16_t* position, const uint8_t* record, uint32_t recordLength, \
                          uint32_t reserved1, uint32_t reserved2))                                                  \
    X(MEKMouseDown, (uint32_t session, uint32_t imageId, const uint16_t* point))                                    \
    X(MEKMouseUp, (uint32_t session, uint32_t imageId, const uint16_t* point))                                      \
    X(MEKSubmitInput, (uint32_t session, uint32_t imageId, uint32_t length, const wchar_t* text))                   \
    /* no buffer: sets the length needed */                                                                         \
    X(MEKSubmitInputAndGetResponse, (uint32_t session, uint32_t imageId, uint32_t * length, uint8_t * buffer))      \
    X(MEKReleaseImage, (uint32_t session, uint32_t imageId))                                                        \
    X(MEKClearInput, (uint32_t session, uint32_t imageId))                                                          \
    X(MEKSetStreamKey, (uint32_t session, uint32_t keyLength, const uint8_t* key))                                  \
    X(MEKSubmitFrame,                                                                                               \
      (uint32_t session, uint32_t imageId, const uint16_t* position, uint32_t frameLength, const uint8_t* frame))   \
    X(MEKSendRecv, (uint32_t initHandle, uint32_t session, uint32_t dataType, uint32_t inputLength,                 \
                    const uint8_t* input, uint32_t* replyLength, uint8_t* reply, uint32_t commandId))               \
    X(MEKRepaintImage, (uint32_t session, uint32_t imageId))                                                        \
    X(MEKGetVersion, (uint32_t * version))                                                                          \
    /* capacity in characters; the text is NUL-terminated */                                                        \
    X(MEKStatusToString, (wchar_t * buffer, uint32_t capacity, MekStatus status))                                   \
    /* eventMask points at a 32-bit mask; events go to callback with window in their record */                      \
    X(MEKRegisterEvents, (uint32_t session, const uint32_t* eventMask, MekEventCallback callback, void* window))

// One pointer type per entry point: MEKInitFn, MEKRegisterEventsFn, ...
#define MEK_DECLARE_ENTRY_POINTER(name, parameters) using name##Fn = MekStatus(MEK_API*) parameters;
MEK_DISPLAY_ENTRY_POINTS(MEK_DECLARE_ENTRY_POINTER)
#undef MEK_DECLARE_ENTRY_POINTER

#define MEK_ENTRY_POINT_NAME(name, parameters) #name,
inline constexpr const char* kMekEntryPointNames[] = {MEK_DISPLAY_ENTRY_POINTS(MEK_ENTRY_POINT_NAME)};
#undef MEK_ENTRY_POINT_NAME
inline constexpr size_t kMekEntryPointCount = sizeof(kMekEntryPointNames) / sizeof(kMekEntryPointNames[0]);
static_assert(kMekEntryPointCount == 18, "the display library has 18 entry points");
