// mekSubmitButton, mekCancelButton, mekClearButton,
// mekProcessSubmitAndGetResponse and mekSendRecv: what the user entered on
// an image, and raw messages to the library.
#include <cstring>

#include "control/PluginRetCode.h"
#include "control/zorPlugin.h"

namespace OrvexWebAPI {

namespace {

constexpr uint32_t kPinPad = 1;
constexpr uint32_t kShuffledPinPad = 2;
constexpr uint32_t kCaptcha = 3;
// Longer input is refused rather than cut: part of a base64 text decodes to
// other bytes than the page sent.
constexpr size_t kSendRecvInputLimit = 100000;

}  // namespace

// A captcha submits the text the user typed into the page; a PIN pad's
// input is the library's own.
void CzorPlugin::MekSubmitButton(BSTR captcha, JSObject& result) {
    const uint32_t type = display_state_.imageType;
    if (type == kCaptcha) {
        const UINT length = SysStringLen(captcha);
        if (length == 0) {
            result.Property(kPluginRetCode) = JSObject(RetCode::InvalidArgument);
            return;
        }
        display_->SubmitInput(display_state_.session, display_state_.imageId, length, captcha, result);
    } else if (type == kPinPad || type == kShuffledPinPad) {
        display_->SubmitInput(display_state_.session, display_state_.imageId, 0, nullptr, result);
    }
}

void CzorPlugin::MekCancelButton(JSObject& result) {
    display_->ReleaseImage(display_state_.session, display_state_.imageId, result);
}

void CzorPlugin::MekClearButton(JSObject& result) {
    display_->ClearInput(display_state_.session, display_state_.imageId, result);
}

void CzorPlugin::MekProcessSubmitAndGetResponse(JSObject& result) {
    display_->SubmitInputAndGetResponse(display_state_.session, display_state_.imageId, result);
}

void CzorPlugin::MekSendRecv(int32_t dataType, const char* input, int32_t expectedLength, uint32_t commandId,
                             JSObject& result) {
    const size_t length = input == nullptr ? 0 : std::strlen(input);
    if (length > kSendRecvInputLimit) {
        result.Property(kPluginRetCode) = JSObject(RetCode::InvalidArgument);
        return;
    }
    display_->SendRecv(display_state_.initHandle, display_state_.session, static_cast<uint32_t>(dataType), input,
                       length, expectedLength, commandId, result);
}

}  // namespace OrvexWebAPI
