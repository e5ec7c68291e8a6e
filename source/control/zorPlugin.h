#pragma once
// CzorPlugin: the control a page instantiates, behind the class zorPlugin.
#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "agent/AppIdentity.h"
#include "agent/AppInstanceTable.h"
#include "agent/CZORPluginTAV.h"
#include "display/CZORPluginMEK.h"
#include "events/EventTarget.h"
#include "framework/ControlBase.h"
#include "framework/TypeInfoDispatch.h"
#include "platform/UpdaterFiles.h"
#include "script/AXJSConverter.h"
#include "zorActiveX_h.h"

namespace OrvexWebAPI {

struct EventRegistrant;

class CzorPlugin : public ControlBase, public TypeInfoDispatch<IzorPlugin, &IID_IzorPlugin>, public EventTarget {
public:
    // Also the status bits its class registers.
    static constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                         OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;

    CzorPlugin();
    virtual ~CzorPlugin();

    // The class object's creator: a plain control, or one aggregated inside
    // outer (which may then only ask for IID_IUnknown).
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object);

    IUnknown* InterfaceFor(REFIID riid) override;
    HRESULT FinalConstruct();
    void FinalRelease();

    using CallbackSlot = std::shared_ptr<AXJSConverter::AXFuncBridge>;

    STDMETHODIMP tavInit(VARIANT* retVal) override;
    STDMETHODIMP tavStartProvisioning(BSTR appName, VARIANT* result) override;
    STDMETHODIMP tavSendData(BSTR appName, LONG sessionHandle, LONG dataType, BSTR b64Data, VARIANT* result) override;
    STDMETHODIMP tavReceiveData(BSTR appName, LONG sessionHandle, LONG dataType, LONG expDataLen,
                                VARIANT* result) override;
    STDMETHODIMP tavDeInit(VARIANT* result) override;
    STDMETHODIMP tavEndProvisioning(BSTR appName, LONG sessionHandle, LONG expEncTokenLen, BSTR encTokenFilename,
                                    VARIANT* result) override;
    STDMETHODIMP tavEndProvisioningDomainBinding(BSTR appName, LONG sessionHandle, LONG expEncTokenLen,
                                                 BSTR encTokenFilename, LONG enableDomainBinding, BSTR bindingDomain,
                                                 VARIANT* result) override;
    STDMETHODIMP tavProcessSVPMessage(BSTR appName, LONG sessionHandle, BSTR b64Data, VARIANT* result) override;
    STDMETHODIMP tavGetSVPMessage(BSTR appName, LONG sessionHandle, LONG expDataLen, VARIANT* result) override;
    STDMETHODIMP tavSendAndReceiveData(BSTR appName, LONG sessionHandle, LONG dataType, BSTR b64InData,
                                       LONG expOutDataLen, VARIANT* result) override;
    STDMETHODIMP tavGetCapabilities(BSTR appName, LONG type, LONG expDataLen, VARIANT* result) override;
    STDMETHODIMP tavGetVersion(VARIANT* result) override;
    STDMETHODIMP tavInstall(BSTR appName, BSTR srcFile, VARIANT* result) override;
    STDMETHODIMP tavUninstall(BSTR appName, VARIANT* result) override;
    STDMETHODIMP tavDoFWUpdate(VARIANT* result) override;
    STDMETHODIMP tavGetOTP(BSTR appName, LONG sessionHandle, BSTR b64EncToken, BSTR b64VendorData, LONG expOTPLen,
                           LONG expEncTokenLen, BSTR encTokenFilename, VARIANT* result) override;
    STDMETHODIMP tavEnumerateTokensDomainBinding(VARIANT* result) override;
    STDMETHODIMP tavDeleteTokenDomainBinding(BSTR encTokenFilename, VARIANT* result) override;
    STDMETHODIMP tavRegisterEventCallback(BSTR appID, VARIANT* EventCallback, VARIANT* result) override;
    STDMETHODIMP tavUnRegisterEventCallback(BSTR appID, VARIANT* result) override;
    STDMETHODIMP getVersion(BSTR* result) override;
    STDMETHODIMP mekInit(LONG CommsMode, BSTR AppletId, VARIANT* result) override;
    STDMETHODIMP mekEstablishSession(VARIANT* result) override;
    STDMETHODIMP mekDeInit(VARIANT* result) override;
    STDMETHODIMP mekCloseSession(VARIANT* result) override;
    STDMETHODIMP mekMouseUp(BSTR Dimensions, VARIANT* result) override;
    STDMETHODIMP mekMouseDown(BSTR Dimensions, VARIANT* result) override;
    STDMETHODIMP mekSubmitButton(BSTR CaptchaStr, VARIANT* result) override;
    STDMETHODIMP mekCancelButton(VARIANT* result) override;
    STDMETHODIMP mekClearButton(VARIANT* result) override;
    STDMETHODIMP mekSubmitFrame(LONG ImageId, BSTR FramePosition, BSTR FrameBuffer, VARIANT* result) override;
    STDMETHODIMP mekSendRecv(LONG dataType, BSTR InBuffer, LONG ExpectedLen, ULONG mekCommandID,
                             VARIANT* result) override;
    STDMETHODIMP mekRepaintImage(VARIANT* result) override;
    STDMETHODIMP mekCreateStdImage(LONG ImageType, ULONG ImageId, BSTR ImagePos, BSTR ImageSize, LONG ImageColor,
                                   BSTR ButtonSize, LONG ButtonColor, LONG FontType, LONG FontColor, LONG CaptchaLen,
                                   BSTR LogoSize, BSTR LogoBuffer, LONG LogoSignatureLen, BSTR LogosignatureBuffer,
                                   VARIANT* result) override;
    STDMETHODIMP mekProcessRemoteMekMessage(BSTR SessionId, ULONG ImageId, BSTR ChannelSetupMessage, BSTR b64EncToken,
                                            BSTR TokenFileName, BSTR RemoteMekBuffer, BSTR FramePosition,
                                            BSTR ImageSize, VARIANT* result) override;
    STDMETHODIMP mekGetVersion(BSTR mekVersion, VARIANT* result) override;
    STDMETHODIMP setMouseUpCallback(VARIANT* MouseUpCallback, VARIANT_BOOL* result) override;
    STDMETHODIMP setMouseDownCallback(VARIANT* MouseDownCallback, VARIANT_BOOL* result) override;
    STDMETHODIMP mekProcessSubmitAndGetResponse(VARIANT* result) override;
    STDMETHODIMP mekGetButtonUpCount(VARIANT* result) override;
    STDMETHODIMP setDisplayEventsCallback(VARIANT* EventCallback, VARIANT_BOOL* result) override;
    STDMETHODIMP mekStatusToString(LONG mekStatus, VARIANT* result) override;
    STDMETHODIMP getPlatformInfo(VARIANT* result) override;
    STDMETHODIMP isUpdaterPromptRequired(VARIANT* result) override;
    STDMETHODIMP tavStopInstance(LONG instanceID, VARIANT* result) override;
    STDMETHODIMP getInstanceID(BSTR appID, VARIANT* result) override;

    // The agent as this page uses it (control/Agent*.cpp).
    // The next generation test asks the agent again (a new window, a new page).
    void ForgetAgentGeneration();
    void TavInit(JSObject& result);
    // Gives back one of the initialisations this control holds, if any;
    // result may be null; never throws.
    void TavDeInit(JSObject* result) noexcept;
    // The control's release gives back every initialisation it holds; never throws.
    void TavDeInitAtRelease() noexcept;
    bool IsThirdGenerationAgent();
    uint32_t EnsureAppInstance(const char* appName, JSObject& result);
    // Runs operation with the identity the agent's generation needs: the
    // application's instance (started on demand) or its name. On a
    // third-generation agent it runs only when the instance could be had;
    // the result then carries the codes of the failed start.
    void CallWithAppIdentity(const char* appName, JSObject& result,
                             const std::function<void(const AppIdentity&)>& operation);
    void TavStopInstance(uint32_t instanceId, JSObject& result);
    AppInstanceTable& AppInstances() { return app_instances_; }

    // Agent and display events (control/CallbackMethods.cpp, events/).
    void RegisterAgentEvents(const char* appID, const VARIANT* callback, JSObject& result);
    void UnRegisterAgentEvents(const char* appID, JSObject& result);
    const CZORPluginTAV& Agent() const { return agent_; }
    // What the hooks hand this control, on its window's thread
    // (control/PointerInput.cpp, control/CallbackMethods.cpp).
    void DeliverPress(PointerButton button, POINT screenPoint) override;
    void DeliverDisplayEvent(const JSObject& event) noexcept override;
    void DeliverAgentEvent(const JSObject& event) noexcept override;

private:
    // Session handle, initialisation handle, image id and image type.
    struct DisplayState {
        uint32_t session = 0;
        uint32_t initHandle = 0;
        uint32_t imageId = 0;
        uint32_t imageType = 0;
    };
    struct PointerInputState {
        int32_t buttonUpCount = 0;
        int32_t imageWidth = 0;
        int32_t imageHeight = 0;
    };

    // The window's life (control/ControlWindowEvents.cpp).
    void OnWindowCreated() override;
    // Also drops the events still waiting for the window; never throws.
    void LeaveWindowRegistry() noexcept;
    void OnWindowMoved() override;
    void OnWindowSized() override;
    void OnFocusGained() override;
    void OnDraw(HDC, const RECT&) override;
    void RepaintIfImageShown();
    void RepaintProtectedImage();
    // Empties every callback slot (control/CallbackMethods.cpp).
    void ReleaseScriptObjects() override;
    // The display session and images as this page uses them
    // (control/DisplayLifecycle.cpp, control/DisplayImages.cpp).
    void MekInit(int32_t commsMode, const char* appletId, JSObject& result);
    void MekEstablishSession(JSObject& result);
    void MekCloseSession(JSObject& result);
    void MekDeInit(JSObject& result);
    void MekCreateStdImage(const StdImageRequest& request, JSObject& result);
    void MekRepaintImage(JSObject& result);
    // Input submission and remote sessions (control/DisplaySubmission.cpp,
    // control/DisplayRemoteSession.cpp); texts are null when absent.
    void MekSubmitButton(BSTR captcha, JSObject& result);
    void MekCancelButton(JSObject& result);
    void MekClearButton(JSObject& result);
    void MekProcessSubmitAndGetResponse(JSObject& result);
    void MekSendRecv(int32_t dataType, const char* input, int32_t expectedLength, uint32_t commandId, JSObject& result);
    void MekSubmitFrame(uint32_t imageId, const char* position, std::string frame, JSObject& result);
    // The request carries the texts; handles, image id and origin are filled here.
    void MekProcessRemoteMessage(RemoteSessionRequest request, uint32_t imageId, JSObject& result);
    // Clears what belongs to a shown image; the session and initialisation stay.
    void ForgetImage();
    // The session has ended: its display events still waiting are dropped.
    void EndDisplayEvents() noexcept;
    // Closes this control's open session and gives back the display
    // initialisations it holds, the library's last one deinitialising it;
    // never throws.
    void CloseDisplayAtRelease() noexcept;
    // This control as its agent event registrations see it.
    EventRegistrant Registrant();
    // The registrations this control still has go with it
    // (control/CallbackMethods.cpp); never throws.
    void LetGoOfAgentEvents() noexcept;
    // The instances started on demand for this page are stopped when another
    // control keeps the agent (control/AgentInstanceMethods.cpp); never throws.
    void StopOnDemandInstancesAtRelease() noexcept;
    // Gives back that many of this control's initialisations (control/AgentInitialisation.cpp).
    void GiveBackAgent(int32_t initialisations, JSObject& out) noexcept;
    void RestoreAgentIfTakenMeanwhile();

    AppInstanceTable app_instances_;
    CZORPluginTAV agent_{kPagePlatformName};
    std::unique_ptr<CZORPluginMEK> display_;
    DisplayState display_state_;
    // The window the display library draws over.
    HWND display_window_ = nullptr;
    int32_t image_shown_ = 0;
    int32_t remote_image_ = 0;
    // Successful mekInit calls of this control not yet given back; the
    // process-wide count (control/DisplayInitCounter.h) is their sum over all controls.
    int32_t display_initialisations_ = 0;
    PointerInputState pointer_input_;
    // Successful tavInit calls of this control not yet given back; the
    // process-wide count (control/AgentInitCounter.h) is their sum over all controls.
    int32_t agent_initialisations_ = 0;
    uint8_t agent_generation_ = 0;  // 0: not known yet
    CallbackSlot mouse_up_callback_;
    CallbackSlot mouse_down_callback_;
    CallbackSlot display_events_callback_;
    CallbackSlot agent_events_callback_;
};

}  // namespace OrvexWebAPI
