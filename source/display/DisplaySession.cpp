// The wrappers of the display library's life and session: initialisation,
// session, event registration, version and status texts.
#include "display/DisplayCallFrame.h"
#include "display/StatusText.h"

namespace OrvexWebAPI {

namespace {
constexpr uint32_t kSessionMarker = 0xFFFF;
constexpr uint32_t kEventMask = 2;
// Counted in wide characters, not bytes.
constexpr uint32_t kStatusTextCapacity = 256;
}  // namespace

// Both flags change only when the library accepts the initialisation, so a failed attempt leaves
// the earlier state standing. Success also clears the image flag.
bool CZORPluginMEK::Init(uint32_t commsMode, const char* appletId, uint32_t& initHandle, JSObject& result) {
    return RunCall(
        entry_points_.MEKInit, result,
        [&](MEKInitFn init) { return std::optional(init(commsMode, appletId, &initHandle)); },
        [&](MekStatus status) {
            if (status != kMekOk) return;
            initialised_ = 1;
            image_active_ = 0;
        });
}

bool CZORPluginMEK::DeInit(uint32_t initHandle, JSObject& result) {
    return RunCall(entry_points_.MEKDeInit, result, [&](MEKDeInitFn deInit) {
        const MekStatus status = deInit(initHandle);
        // Unlike in Init, the flags are cleared whatever the library answered: after this call the
        // wrapper no longer counts it as initialised.
        initialised_ = 0;
        image_active_ = 0;
        return std::optional(status);
    });
}

bool CZORPluginMEK::EstablishSession(HWND window, uint32_t& session, uint32_t initHandle, JSObject& result) {
    return RunCall(entry_points_.MEKEstablishSession, result, [&](MEKEstablishSessionFn establish) {
        // The library takes the window, the marker and the init handle as three 32-bit words in
        // this order. Narrowing the window handle loses nothing, since Windows handles carry only
        // 32 significant bits even in a 64-bit process.
        const uint32_t request[] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)), kSessionMarker,
                                    initHandle};
        return std::optional(establish(request, &session));
    });
}

bool CZORPluginMEK::CloseSession(uint32_t session, JSObject& result) {
    return RunCall(entry_points_.MEKCloseSession, result, [&](MEKCloseSessionFn close) {
        const MekStatus status = close(session);
        // Cleared even when the library refuses to close; the initialised flag stays, as the
        // library outlives its sessions.
        image_active_ = 0;
        return std::optional(status);
    });
}

bool CZORPluginMEK::RegisterEvents(uint32_t session, MekEventCallback callback, HWND window, JSObject& result) {
    return RunCall(entry_points_.MEKRegisterEvents, result, [&](MEKRegisterEventsFn registerEvents) {
        // The library takes the mask by address, so it needs a variable that lives through the
        // call.
        const uint32_t mask = kEventMask;
        return std::optional(registerEvents(session, &mask, callback, window));
    });
}

bool CZORPluginMEK::GetVersion(JSObject& result) {
    // Declared outside the lambdas because the first fills it and the second reads it.
    uint32_t version = 0;
    return RunCall(
        entry_points_.MEKGetVersion, result, [&](MEKGetVersionFn get) { return std::optional(get(&version)); },
        [&](MekStatus status) {
            if (status == kMekOk) result.Property("version") = JSObject(static_cast<int32_t>(version));
        });
}

bool CZORPluginMEK::StatusToString(int32_t status, JSObject& result) {
    // One more than the library is told, so its text ends in a NUL however it fills the buffer.
    std::wstring text(kStatusTextCapacity + 1, L'\0');
    // The second lambda ignores the call's own status: a buffer the library left untouched is all
    // NULs and gives an empty text.
    return RunCall(
        entry_points_.MEKStatusToString, result,
        [&](MEKStatusToStringFn toString) { return std::optional(toString(&text[0], kStatusTextCapacity, status)); },
        [&](MekStatus) { result.Property("status") = JSObject(StatusTextInAnsi(text.c_str())); });
}

}  // namespace OrvexWebAPI
