// mekProcessRemoteMekMessage and mekSubmitFrame: a protected image streamed
// by a server, treated as a standard image once its first frame is up.
#include <string>
#include <utility>

#include "control/PageOrigin.h"
#include "control/PluginRetCode.h"
#include "control/zorPlugin.h"
#include "events/DisplayHookProcedures.h"

namespace OrvexWebAPI {

namespace {

// Longer frames are refused rather than cut: part of a base64 text decodes
// to another frame than the server sent.
constexpr size_t kFrameTextLimit = 600000;

bool Succeeded(JSObject& result) { return result.Property(kFnRetCode).ToInt() == 0; }

}  // namespace

// The image shown before is released under its own id.
void CzorPlugin::MekProcessRemoteMessage(RemoteSessionRequest request, uint32_t imageId, JSObject& result) {
    const uint32_t shownId = display_state_.imageId;
    display_state_.imageId = 0;
    std::string origin;
    if (request.tokenFileName != nullptr) origin = GetRequestingUrl(ClientSite());
    request.origin = origin.empty() ? nullptr : origin.c_str();
    if (remote_image_ != 0) {
        display_->ReleaseImage(display_state_.session, shownId, result);
        if (result.Property(kFnRetCode).ToInt() != 0) return;
    }
    display_state_.imageId = imageId;
    request.initHandle = display_state_.initHandle;
    request.session = display_state_.session;
    request.imageId = imageId;
    // Kept unless the sequence runs through.
    uint32_t width = static_cast<uint32_t>(pointer_input_.imageWidth);
    uint32_t height = static_cast<uint32_t>(pointer_input_.imageHeight);
    display_->zorMEKRemoteMekSession(request, width, height, result);
    pointer_input_.imageWidth = static_cast<int32_t>(width);
    pointer_input_.imageHeight = static_cast<int32_t>(height);
    if (!Succeeded(result)) return;
    display_->RepaintImage(display_state_.session, display_state_.imageId, result);
    InstallDisplayHooks(this);
    remote_image_ = 1;
    image_shown_ = 1;
}

void CzorPlugin::MekSubmitFrame(uint32_t imageId, const char* position, std::string frame, JSObject& result) {
    display_state_.imageId = imageId;
    if (position == nullptr || frame.empty()) return;
    if (frame.size() > kFrameTextLimit) {
        result.Property(kPluginRetCode) = JSObject(RetCode::InvalidArgument);
        return;
    }
    if (remote_image_ != 0) {
        display_->ReleaseImage(display_state_.session, imageId, result);
        if (result.Property(kFnRetCode).ToInt() != 0) return;
    }
    display_->SubmitFrame(display_state_.session, imageId, position, std::move(frame), result);
    if (!Succeeded(result)) return;
    display_->RepaintImage(display_state_.session, imageId, result);
    image_shown_ = 1;
}

}  // namespace OrvexWebAPI
