// Scriptable methods that drive the secure display.
#include "control/MethodFrame.h"
#include "control/PendingMethod.h"
#include "control/zorPlugin.h"

namespace OrvexWebAPI {

STDMETHODIMP CzorPlugin::mekInit(LONG CommsMode, BSTR AppletId, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) { MekInit(CommsMode, ArgText(AppletId).get(), out); });
}

STDMETHODIMP CzorPlugin::mekEstablishSession(VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) { MekEstablishSession(out); });
}

STDMETHODIMP CzorPlugin::mekDeInit(VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) { MekDeInit(out); });
}

STDMETHODIMP CzorPlugin::mekCloseSession(VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) { MekCloseSession(out); });
}

STDMETHODIMP CzorPlugin::mekSubmitButton(BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekCancelButton(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekClearButton(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekSubmitFrame(LONG, BSTR, BSTR, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::mekSendRecv(LONG, BSTR, LONG, ULONG, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::mekRepaintImage(VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) { MekRepaintImage(out); });
}

// FontType, LogoSignatureLen and LogosignatureBuffer are taken and not used.
STDMETHODIMP CzorPlugin::mekCreateStdImage(LONG ImageType, ULONG ImageId, BSTR ImagePos, BSTR ImageSize,
                                           LONG ImageColor, BSTR ButtonSize, LONG ButtonColor, LONG, LONG FontColor,
                                           LONG CaptchaLen, BSTR LogoSize, BSTR LogoBuffer, LONG, BSTR,
                                           VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) {
        const ArgText position(ImagePos), imageSize(ImageSize), buttonSize(ButtonSize), logoSize(LogoSize),
            logo(LogoBuffer);
        StdImageRequest request;
        request.imageType = ImageType;
        request.imageId = ImageId;
        request.position = position.get();
        request.imageSize = imageSize.get();
        request.imageColor = ImageColor;
        request.buttonSize = buttonSize.get();
        request.buttonColor = ButtonColor;
        request.fontColor = FontColor;
        request.captchaLength = CaptchaLen;
        request.logoSize = logoSize.get();
        request.logo = logo.get();
        request.logoLength = logo.str().size();
        MekCreateStdImage(request, out);
    });
}

STDMETHODIMP CzorPlugin::mekProcessRemoteMekMessage(BSTR, ULONG, BSTR, BSTR, BSTR, BSTR, BSTR, BSTR, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

// The text itself is not used; without one the answer is null.
STDMETHODIMP CzorPlugin::mekGetVersion(BSTR mekVersion, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) {
        if (ArgText(mekVersion).present()) display_->GetVersion(out);
    });
}

STDMETHODIMP CzorPlugin::mekProcessSubmitAndGetResponse(VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::mekStatusToString(LONG mekStatus, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) { display_->StatusToString(mekStatus, out); });
}

}  // namespace OrvexWebAPI
