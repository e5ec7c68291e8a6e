// Scriptable methods that drive the secure display.
#include "control/MethodFrame.h"
#include "control/zorPlugin.h"
#include "script/AnsiText.h"

namespace OrvexWebAPI {

STDMETHODIMP CzorPlugin::mekInit(LONG CommsMode, BSTR AppletId, VARIANT* result) {
    // MekInit resets the stored handles first unless an image is shown, and counts an
    // initialisation only when the library answers fnRetCode 0. The temporary ArgText lives until
    // MekInit has returned.
    return RunResultMethod(result, [&](JSObject& out) { MekInit(CommsMode, ArgText(AppletId).get(), out); });
}

STDMETHODIMP CzorPlugin::mekEstablishSession(VARIANT* result) {
    // Needs an earlier mekInit, whose handle it passes on, and the control's window: without a
    // window the result stays untouched and script receives null.
    return RunResultMethod(result, [&](JSObject& out) { MekEstablishSession(out); });
}

STDMETHODIMP CzorPlugin::mekDeInit(VARIANT* result) {
    // Null when this control holds no initialisation. While other initialisations remain in the
    // process it answers success without calling the library. It does not close the session;
    // mekCloseSession does that.
    return RunResultMethod(result, [&](JSObject& out) { MekDeInit(out); });
}

STDMETHODIMP CzorPlugin::mekCloseSession(VARIANT* result) {
    // The stored session and image are forgotten whatever the library answers, so a failed close
    // cannot be repeated with the same handle.
    return RunResultMethod(result, [&](JSObject& out) { MekCloseSession(out); });
}

// The captcha's text goes to the library as script gave it, in UTF-16.
STDMETHODIMP CzorPlugin::mekSubmitButton(BSTR CaptchaStr, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) { MekSubmitButton(CaptchaStr, out); });
}

STDMETHODIMP CzorPlugin::mekCancelButton(VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) { MekCancelButton(out); });
}

STDMETHODIMP CzorPlugin::mekClearButton(VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) { MekClearButton(out); });
}

// Only missing texts answer null before the image id is taken.
STDMETHODIMP CzorPlugin::mekSubmitFrame(LONG ImageId, BSTR FramePosition, BSTR FrameBuffer, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) {
        if (FramePosition == nullptr || FrameBuffer == nullptr) return;
        const ArgText position(FramePosition);
        MekSubmitFrame(static_cast<uint32_t>(ImageId), position.get(), BstrToAnsi(FrameBuffer), out);
    });
}

STDMETHODIMP CzorPlugin::mekSendRecv(LONG dataType, BSTR InBuffer, LONG ExpectedLen, ULONG mekCommandID,
                                     VARIANT* result) {
    return RunResultMethod(
        result, [&](JSObject& out) { MekSendRecv(dataType, ArgText(InBuffer).get(), ExpectedLen, mekCommandID, out); });
}

STDMETHODIMP CzorPlugin::mekRepaintImage(VARIANT* result) {
    // Uses the session and image id the control has stored. MekCreateStdImage stores its id before
    // the library answers, so the id asked for here may be that of an image whose creation failed.
    return RunResultMethod(result, [&](JSObject& out) { MekRepaintImage(out); });
}

// FontType, LogoSignatureLen and LogosignatureBuffer are taken and not used.
STDMETHODIMP CzorPlugin::mekCreateStdImage(LONG ImageType, ULONG ImageId, BSTR ImagePos, BSTR ImageSize,
                                           LONG ImageColor, BSTR ButtonSize, LONG ButtonColor, LONG, LONG FontColor,
                                           LONG CaptchaLen, BSTR LogoSize, BSTR LogoBuffer, LONG, BSTR,
                                           VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) {
        // These locals own the texts that request points to, so they must stay in scope until
        // MekCreateStdImage has returned.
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
        // The length of the logo's text as converted, not of any bytes it may encode.
        request.logoLength = logo.str().size();
        // On success this also installs the mouse hooks and repaints at once, and the repaint
        // writes to the same result, so out ends with the repaint's answer.
        MekCreateStdImage(request, out);
    });
}

// b64EncToken and TokenFileName may be missing; without any of the others the
// answer is null. An empty text is none: an empty session identifier or setup
// message is no bytes of the channel setup frame.
STDMETHODIMP CzorPlugin::mekProcessRemoteMekMessage(BSTR SessionId, ULONG ImageId, BSTR ChannelSetupMessage,
                                                    BSTR b64EncToken, BSTR TokenFileName, BSTR RemoteMekBuffer,
                                                    BSTR FramePosition, BSTR ImageSize, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) {
        // Token and TokenFileName are left out of this test on purpose, since they may be missing.
        if (SessionId == nullptr || ChannelSetupMessage == nullptr || RemoteMekBuffer == nullptr ||
            FramePosition == nullptr || ImageSize == nullptr)
            return;
        // As in mekCreateStdImage, the request only points into these texts; they have to outlive
        // the call below.
        const ArgText identifier(SessionId), setup(ChannelSetupMessage), token(b64EncToken), tokenFile(TokenFileName),
            frame(RemoteMekBuffer), position(FramePosition), size(ImageSize);
        RemoteSessionRequest request;
        request.frame = frame.get();
        // This and the lengths below count the characters of the converted text, not the UTF-16
        // units of the BSTR, so each must come from the same ArgText as its pointer.
        request.frameLength = frame.str().size();
        request.identifier = identifier.get();
        request.identifierLength = identifier.str().size();
        request.setup = setup.get();
        request.setupLength = setup.str().size();
        request.token = token.get();
        request.tokenLength = token.str().size();
        request.tokenFileName = tokenFile.get();
        request.framePosition = position.get();
        request.imageSize = size.get();
        MekProcessRemoteMessage(request, ImageId, out);
    });
}

// The text itself is not used; without one the answer is null.
STDMETHODIMP CzorPlugin::mekGetVersion(BSTR mekVersion, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) {
        if (ArgText(mekVersion).present()) display_->GetVersion(out);
    });
}

STDMETHODIMP CzorPlugin::mekProcessSubmitAndGetResponse(VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) { MekProcessSubmitAndGetResponse(out); });
}

STDMETHODIMP CzorPlugin::mekStatusToString(LONG mekStatus, VARIANT* result) {
    // Only the number is passed, with neither session nor initialisation handle.
    return RunResultMethod(result, [&](JSObject& out) { display_->StatusToString(mekStatus, out); });
}

}  // namespace OrvexWebAPI
