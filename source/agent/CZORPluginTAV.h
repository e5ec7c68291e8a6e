#pragma once
// CZORPluginTAV: the control's adapter over the OTP agent library. It loads
// the library once, when it is made, and offers one operation per agent
// function; each operation writes "pluginRetCode", "fnRetCode" and its data
// into the caller's result.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "agent/AgentBuffers.h"
#include "agent/AgentExportSlots.h"
#include "agent/AppIdentity.h"
#include "framework/Owners.h"
#include "script/JSObject.h"

namespace OrvexWebAPI {

struct AgentOperation;

// Where EndProvisioning stores the token: nowhere without a file name; else
// unbound without origin, or bound to the origin and the binding domain
// (each may be null).
struct TokenFileTarget {
    const char* origin = nullptr;
    const char* bindingDomain = nullptr;
    const char* fileName = nullptr;
    // A binding domain the page may not name: refused after the page's own copy.
    bool bindingDomainRefused = false;
};

// What GetOTP hands the agent besides the identity. The token is the text
// when it is not empty, else the token file of that name (origin folder,
// then unbound), else none.
struct OtpRequest {
    int32_t session = 0;
    Base64Text token;
    Base64Text vendorData;
    uint16_t expectedOtpLength = 0;
    uint16_t expectedTokenLength = 0;
    const char* origin = nullptr;
    const char* fileName = nullptr;
};

class CZORPluginTAV {
public:
    // Never fails: a library that cannot be found or loaded leaves the
    // adapter without one, and every operation then answers 10.
    explicit CZORPluginTAV(const char* platformTag);
    CZORPluginTAV(const CZORPluginTAV&) = delete;
    CZORPluginTAV& operator=(const CZORPluginTAV&) = delete;

    bool LoggingEnabled() const { return logging_ != 0; }
    const std::string& PlatformTag() const { return platform_tag_; }
    bool LibraryLoaded() const { return static_cast<bool>(library_); }
    // Loaded under "otpTav.dll" rather than "tav.dll".
    bool UsesFallbackLibrary() const { return fallback_ != 0; }
    const AgentExportSlots& Exports() const { return exports_; }

    // The gate before an export is called: 17 while the update is overdue,
    // 10 without library, 11 when the export is not bound, else 0. Writes the
    // verdict to "pluginRetCode" and answers whether the call may go ahead.
    bool CheckAgentEntry(bool exportBound, JSObject& result) const;
    template <class Slot>
    bool CheckAgentEntry(Slot slot, JSObject& result) const {
        return CheckAgentEntry(slot != nullptr, result);
    }

    void Init(JSObject& result) const;
    void Deinit(JSObject& result) const;
    void GetVersion(JSObject& result) const;
    // appName may be null; it is passed on as it is.
    void GetCaps(const char* appName, int32_t type, int32_t expectedLength, JSObject& result) const;
    void DoFWUpdate(JSObject& result) const;
    // Installs the applet from packageText (base64; empty: none) or, when
    // there is none, the shipped OATH package for its identifier.
    void Install(const char* appletId, std::string packageText, JSObject& result) const;
    // appletId may be null; it is passed on as it is.
    void Uninstall(const char* appletId, JSObject& result) const;

    // The provisioning session (AgentProvisioning.cpp). An expected length
    // is script's, of which the agent is told the low 16 bits.
    void StartProvisioning(const AppIdentity& app, JSObject& result) const;
    void SendData(const AppIdentity& app, int32_t session, int32_t dataType, const Base64Text& data,
                  JSObject& result) const;
    void RecvData(const AppIdentity& app, int32_t session, int32_t dataType, int32_t expectedLength,
                  JSObject& result) const;
    void SendAndRecvData(const AppIdentity& app, int32_t session, int32_t dataType, const Base64Text& input,
                         int32_t expectedLength, JSObject& result) const;
    void ProcessSVP(const char* appName, int32_t session, const Base64Text& data, JSObject& result) const;
    void GetSVP(const char* appName, int32_t session, int32_t expectedLength, JSObject& result) const;
    // Stores the token when the target names a file; the store's codes
    // reach "pluginRetCode" and "b64EncToken" stays.
    void EndProvisioning(const AppIdentity& app, int32_t session, int32_t expectedLength, const TokenFileTarget& target,
                         JSObject& result) const;

    // A one-time password from a token (AgentOneTimePassword.cpp). A token
    // file named but not found answers 20 without calling the agent.
    void GetOTP(const AppIdentity& app, const OtpRequest& request, JSObject& result) const;

    void StartInstance(const char* appName, TavEventCallback3 callback, void* context, JSObject& result) const;
    void StopInstance(uint32_t instanceId, JSObject& result) const;
    // StopInstance's frame and gate for an instance the caller does not
    // hold: answered as an invalid argument, the agent not called.
    void RefuseStopInstance(uint32_t instanceId, JSObject& result) const;
    void RegisterCallback(const char* appName, TavEventCallback2 callback, JSObject& result) const;
    void UnregisterCallback(const char* appName, JSObject& result) const;

    // The page's token files (origin: its origin name); no library needed.
    void EnumTokens(const char* origin, JSObject& result) const;
    // fileName null or empty: nothing is done and the preset 13 stays.
    void DelTokens(const char* origin, const char* fileName, JSObject& result) const;

private:
    void Load();
    bool LoadLibraryAt(const std::wstring& path, const wchar_t* fileName);

    // The frame every operation runs in (AgentCallFrame.h).
    template <class Call>
    void RunOperation(const AgentOperation& operation, bool exportBound, JSObject& result, Call&& call) const;
    template <class Slot, class Call>
    void RunOperation(const AgentOperation& operation, Slot slot, JSObject& result, Call&& call) const {
        RunOperation(operation, slot != nullptr, result, std::forward<Call>(call));
    }
    // Calls byName or byInstance by the identity's kind (AgentCallFrame.h).
    template <class Slot3, class ByName, class ByInstance>
    std::optional<TavStatus> CallByIdentity(const AppIdentity& app, Slot3 thirdGenerationSlot, JSObject& result,
                                            ByName&& byName, ByInstance&& byInstance) const;

    uint8_t logging_ = 0;
    std::string platform_tag_;
    UniqueModule library_;
    uint8_t fallback_ = 0;
    AgentExportSlots exports_;
};

}  // namespace OrvexWebAPI
