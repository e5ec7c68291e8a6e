// The control's window: entering the window registry when it is made and
// leaving it when the window is replaced or the control goes, and the redraw
// of a protected image when the window is drawn, moved, resized or gains the
// focus.
#include "control/zorPlugin.h"
#include "events/AgentEventState.h"
#include "events/DisplayEvents.h"
#include "events/WindowRegistry.h"

namespace OrvexWebAPI {

void CzorPlugin::OnWindowCreated() {
    const HWND window = Window();
    // A window made before (deactivated, then activated again) is gone.
    LeaveWindowRegistry();
    WindowRegistry::Enter(window, GetParent(window), this);
    display_window_ = window;
    // An image shown in a window made before is gone with it. The session and
    // the initialisation stay this control's: forgetting their handles would
    // leave the session open and the library initialised for good.
    ForgetImage();
    pointer_input_ = PointerInputState{};
    // The agent initialisations this control made before its window came (a
    // hidden control gets one only when it shows) stay its own: forgetting
    // them would leave the process-wide count above 0 for good and the agent
    // never deinitialised.
    ForgetAgentGeneration();
}

// The messages posted to the window went with it; their payloads and counts
// go now. Leaving first, so that a library thread that found the window
// before can keep nothing for it after the drop.
void CzorPlugin::LeaveWindowRegistry() noexcept {
    if (display_window_ == nullptr) return;
    WindowRegistry::Leave(display_window_, this);
    AgentEventState::Outbox().DropWindow(display_window_);
    CloseDisplayEvents(display_window_);
}

void CzorPlugin::OnWindowMoved() { RepaintIfImageShown(); }

void CzorPlugin::OnWindowSized() { RepaintIfImageShown(); }

void CzorPlugin::OnDraw(HDC, const RECT&) { RepaintIfImageShown(); }

void CzorPlugin::OnFocusGained() {
    if (image_shown_ != 0) RepaintProtectedImage();
}

void CzorPlugin::RepaintIfImageShown() {
    if (image_shown_ != 0 && display_ && display_->ImageActive()) RepaintProtectedImage();
}

}  // namespace OrvexWebAPI
