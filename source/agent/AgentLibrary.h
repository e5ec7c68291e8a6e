#pragma once
// The contract with the OTP agent library: its calling convention, the
// signature of each export and of the event callbacks it calls back, and the
// export names, which the adapter binds one by one by name. Shared by the
// adapter and the agent simulator; free of the Windows headers.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define TAV_API __stdcall
#else
#define TAV_API
#endif

// Every export answers a status; the agent's own values other than these two
// are passed through unread.
using TavStatus = int32_t;
inline constexpr TavStatus kTavOk = 0;
inline constexpr TavStatus kTavBufferTooSmall = 11;

// Second generation: registered per application name with TAV_RegisterEventCb.
using TavEventCallback2 = void(TAV_API*)(const char* appName, uint32_t dataLength, const uint8_t* data, uint8_t source);
// Third generation: given to TAV3_StartInstance, which also takes the context
// handed back here.
using TavEventCallback3 = void(TAV_API*)(uint32_t instanceId, uint32_t dataLength, const uint8_t* data, uint8_t source,
                                         void* context);

// X(name, parameters) for each of the 29 exports. Conventions of the
// parameters: an application name may be null; a `uint16_t* len` holds the
// capacity of the buffer after it on entry and, on return, the bytes written
// or, with kTavBufferTooSmall, the bytes needed; an out value (version,
// session, instance) is valid only after kTavOk; the package path is UTF-16.
#define TAV_AGENT_EXPORTS(X)                                                                                           \
    X(TAV_Init, (void))                                                                                                \
    X(TAV_DeInit, (void))                                                                                              \
    X(TAV_DoFWUpdate, (void))                                                                                          \
    X(TAV_GetVersion, (uint32_t* version))                                                                             \
    X(TAV_GetCapabilities, (const char* app, int32_t type, uint16_t* len, uint8_t* out))                               \
    X(TAV_GetOTPCapabilities, (const char* app, int32_t type, uint16_t* len, uint8_t* out))                            \
    X(TAV_StartProvisioning, (const char* app, int32_t* session))                                                      \
    X(TAV3_StartProvisioning, (uint32_t instance, int32_t* session))                                                   \
    X(TAV_SendData, (const char* app, int32_t session, int32_t dataType, uint32_t length, const uint8_t* data))        \
    X(TAV3_SendData, (uint32_t instance, int32_t session, int32_t dataType, uint32_t length, const uint8_t* data))     \
    X(TAV_ReceiveData, (const char* app, int32_t session, int32_t dataType, uint16_t* len, uint8_t* out))              \
    X(TAV3_ReceiveData, (uint32_t instance, int32_t session, int32_t dataType, uint16_t* len, uint8_t* out))           \
    X(TAV_SendAndReceiveData, (const char* app, int32_t session, int32_t dataType, uint32_t inLength,                  \
                               const uint8_t* in, uint16_t* len, uint8_t* out))                                        \
    X(TAV3_SendAndReceiveData, (uint32_t instance, int32_t session, int32_t dataType, uint32_t inLength,               \
                                const uint8_t* in, uint16_t* len, uint8_t* out))                                       \
    X(TAV_ProcessSVPMessage, (const char* app, int32_t session, uint32_t length, const uint8_t* data))                 \
    X(TAV_GetSVPMessage, (const char* app, int32_t session, uint16_t* len, uint8_t* out))                              \
    X(TAV_EndProvisioning, (const char* app, int32_t session, uint16_t* len, uint8_t* token))                          \
    X(TAV3_EndProvisioning, (uint32_t instance, int32_t session, uint16_t* len, uint8_t* token))                       \
    X(TAV_GetOTP,                                                                                                      \
      (const char* app, int32_t session, uint32_t tokenLength, const uint8_t* token, uint32_t vendorLength,            \
       const uint8_t* vendorData, uint16_t* otpLen, uint8_t* otp, uint16_t* newTokenLen, uint8_t* newToken))           \
    X(TAV3_GetOTP,                                                                                                     \
      (uint32_t instance, int32_t session, uint32_t tokenLength, const uint8_t* token, uint32_t vendorLength,          \
       const uint8_t* vendorData, uint16_t* otpLen, uint8_t* otp, uint16_t* newTokenLen, uint8_t* newToken))           \
    X(TAV3_StartInstance, (const char* app, TavEventCallback3 callback, void* context, uint32_t* instance))            \
    X(TAV3_StopInstance, (uint32_t instance))                                                                          \
    X(TAV_RegisterEventCb, (const char* app, TavEventCallback2 callback))                                              \
    X(TAV_UnregisterEventCb, (const char* app))                                                                        \
    X(TAV_Install, (const char* appletId, const wchar_t* packagePath))                                                 \
    X(TAV_InstallOTPS, (const char* appletId, const wchar_t* packagePath))                                             \
    X(TAV_Uninstall, (const char* appletId))                                                                           \
    X(TAV_UninstallOTPS, (const char* appletId))                                                                       \
    X(TAV_GetOTPSStatus, (const char* appletId, uint32_t* state))

// One pointer type per export: TAV_InitFn, TAV3_StartInstanceFn, ...
#define TAV_DECLARE_EXPORT_POINTER(name, parameters) using name##Fn = TavStatus(TAV_API*) parameters;
TAV_AGENT_EXPORTS(TAV_DECLARE_EXPORT_POINTER)
#undef TAV_DECLARE_EXPORT_POINTER

#define TAV_EXPORT_NAME(name, parameters) #name,
inline constexpr const char* kTavExportNames[] = {TAV_AGENT_EXPORTS(TAV_EXPORT_NAME)};
#undef TAV_EXPORT_NAME
inline constexpr size_t kTavExportCount = sizeof(kTavExportNames) / sizeof(kTavExportNames[0]);
static_assert(kTavExportCount == 29, "the agent library has 29 exports");
