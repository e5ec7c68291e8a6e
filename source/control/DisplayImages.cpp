// mekCreateStdImage and mekRepaintImage, and the repaint the control's own
// window asks for.
#include "control/PluginRetCode.h"
#include "control/zorPlugin.h"
#include "events/DisplayHookProcedures.h"

namespace OrvexWebAPI {

void CzorPlugin::MekCreateStdImage(const StdImageRequest& request, JSObject& result) {
    display_state_.imageId = request.imageId;
    display_state_.imageType = static_cast<uint32_t>(request.imageType);
    uint32_t width = 0;
    uint32_t height = 0;
    display_->CreateStdImage(display_state_.session, request, width, height, result);
    if (result.Property(kFnRetCode).ToInt() != 0) return;
    InstallDisplayHooks(this);
    display_->RepaintImage(display_state_.session, display_state_.imageId, result);
    pointer_input_.imageWidth = static_cast<int32_t>(width);
    pointer_input_.imageHeight = static_cast<int32_t>(height);
    image_shown_ = 1;
}

void CzorPlugin::MekRepaintImage(JSObject& result) {
    display_->RepaintImage(display_state_.session, display_state_.imageId, result);
}

// Its result is not looked at: the window asked, not script.
void CzorPlugin::RepaintProtectedImage() {
    if (!display_) return;
    JSObject scratch;
    display_->RepaintImage(display_state_.session, display_state_.imageId, scratch);
}

}  // namespace OrvexWebAPI
