// mekInit, mekEstablishSession, mekCloseSession and mekDeInit: each control
// counts the display initialisations it holds, and the library is
// deinitialised when the process's last one is given back.
#include "control/ButtonPhase.h"
#include "control/DisplayInitCounter.h"
#include "control/PluginRetCode.h"
#include "control/zorPlugin.h"
#include "events/DisplayEvents.h"
#include "events/DisplayEventHook.h"

namespace OrvexWebAPI {

namespace {
constexpr int32_t kSessionUsable = 42;
}  // namespace

void CzorPlugin::ForgetImage() {
    display_state_.imageId = 0;
    display_state_.imageType = 0;
    image_shown_ = 0;
    remote_image_ = 0;
}

void CzorPlugin::MekInit(int32_t commsMode, const char* appletId, JSObject& result) {
    if (image_shown_ == 0) {
        display_state_.initHandle = 0;
        pointer_input_.buttonUpCount = 0;
        display_state_.session = 0;
        ForgetImage();
    }
    display_->Init(static_cast<uint32_t>(commsMode), appletId, display_state_.initHandle, result);
    if (result.Property(kFnRetCode).ToInt() != 0) return;
    ++display_initialisations_;
    AddDisplayInitialisation();
}

void CzorPlugin::MekEstablishSession(JSObject& result) {
    const HWND window = Window();
    if (window == nullptr) return;
    display_->EstablishSession(window, display_state_.session, display_state_.initHandle, result);
    const int32_t status = result.Property(kFnRetCode).ToInt();
    if (status != kMekOk && status != kSessionUsable) return;
    // Before the registration: the library may signal at once, and run the
    // page's thread's messages before it returns.
    OpenDisplayEvents(window);
    DisplayEventHook::Hold(this);
    display_->RegisterEvents(display_state_.session, OnDisplayEvent, window, result);
    if (result.Property(kFnRetCode).ToInt() != 0)
        result.Property(kPluginRetCode) = JSObject(RetCode::DisplayEventsFailed);
}

void CzorPlugin::MekCloseSession(JSObject& result) {
    pointer_input_.buttonUpCount = 0;
    SetButtonPhase(ButtonPhase::Up);
    display_->CloseSession(display_state_.session, result);
    display_state_.session = 0;
    ForgetImage();
    EndDisplayEvents();
}

void CzorPlugin::EndDisplayEvents() noexcept {
    DisplayEventHook::Release(this);
    if (display_window_ != nullptr) CloseDisplayEvents(display_window_);
}

// A control that holds no initialisation gives none back: taking another
// control's would deinitialise the library under it later.
void CzorPlugin::MekDeInit(JSObject& result) {
    if (display_initialisations_ <= 0) return;
    --display_initialisations_;
    if (GiveBackDisplayInitialisations(1) > 0) {
        result.Property(kFnRetCode) = JSObject(RetCode::Success);
        result.Property(kPluginRetCode) = JSObject(RetCode::Success);
        return;
    }
    const uint32_t initHandle = display_state_.initHandle;
    display_state_.initHandle = 0;
    image_shown_ = 0;
    remote_image_ = 0;
    display_->DeInit(initHandle, result);
    // The library's deinitialisation closes its sessions.
    EndDisplayEvents();
}

// The session is closed whether or not an image is up (the library would
// keep it for a window that is gone), and the library is deinitialised with
// this control's own handle only when no other control holds it.
void CzorPlugin::CloseDisplayAtRelease() noexcept {
    try {
        image_shown_ = 0;
        if (!display_) return;
        JSObject scratch;
        if (display_state_.session != 0) {
            display_->CloseSession(display_state_.session, scratch);
            SetButtonPhase(ButtonPhase::Up);
        }
        display_state_.session = 0;
        if (display_initialisations_ <= 0) return;
        const int32_t held = display_initialisations_;
        display_initialisations_ = 0;
        if (GiveBackDisplayInitialisations(held) == 0) display_->DeInit(display_state_.initHandle, scratch);
    } catch (...) {
        // A release reports nothing.
    }
}

}  // namespace OrvexWebAPI
