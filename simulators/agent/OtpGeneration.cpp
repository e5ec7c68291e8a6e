// One-time passwords from a token, for now a stand-in: six digits derived
// from the token bytes, and the same token handed back as the new one when
// the caller gives room for it (a capacity of 0 asks for no new token). With
// a short buffer both lengths needed are answered.

#include <cstdio>
#include <cstring>
#include <string>

#include "AgentExports.h"
#include "ExportCall.h"
#include "OutputBuffer.h"
#include "SessionOwners.h"

namespace {

std::string StandInPassword(const uint8_t* token, uint32_t length) {
    uint32_t hash = 2166136261u;
    for (uint32_t i = 0; i < length; ++i) {
        hash = (hash ^ token[i]) * 16777619u;
    }
    char digits[8];
    std::snprintf(digits, sizeof(digits), "%06u", static_cast<unsigned>(hash % 1000000u));
    return digits;
}

TavStatus FirstRefusal(TavStatus first, TavStatus second) {
    for (const TavStatus status : {first, second}) {
        if (status != kTavOk && status != kTavBufferTooSmall) {
            return status;
        }
    }
    return first != kTavOk ? first : second;
}

TavStatus GetOtp(ExportCall& call, uint32_t tokenLength, const uint8_t* token, uint32_t vendorLength,
                 const uint8_t* vendorData, uint16_t* otpLen, uint8_t* otp, uint16_t* newTokenLen, uint8_t* newToken) {
    if (tokenLength == 0 || tokenLength > UINT16_MAX || token == nullptr ||
        (vendorLength > 0 && vendorData == nullptr)) {
        return ZorSim::kStatusInvalidArgument;
    }
    const std::string password = StandInPassword(token, tokenLength);
    const bool wantsToken = newTokenLen != nullptr && *newTokenLen > 0;
    const TavStatus status = FirstRefusal(CheckRoom(otpLen, otp, password.size()),
                                          wantsToken ? CheckRoom(newTokenLen, newToken, tokenLength) : kTavOk);
    if (status != kTavOk && status != kTavBufferTooSmall) {
        return status;
    }
    if (status == kTavOk) {
        std::memcpy(otp, password.data(), password.size());
        if (wantsToken) {
            std::memcpy(newToken, token, tokenLength);
        }
    }
    *otpLen = static_cast<uint16_t>(password.size());
    call.Output("otpLen", *otpLen);
    if (newTokenLen != nullptr) {
        *newTokenLen = static_cast<uint16_t>(wantsToken || status != kTavOk ? tokenLength : 0);
        call.Output("newTokenLen", *newTokenLen);
    }
    return status;
}

}  // namespace

extern "C" TavStatus TAV_API TAV_GetOTP(const char* app, int32_t session, uint32_t tokenLength, const uint8_t* token,
                                        uint32_t vendorLength, const uint8_t* vendorData, uint16_t* otpLen,
                                        uint8_t* otp, uint16_t* newTokenLen, uint8_t* newToken) {
    return RunExport("TAV_GetOTP",
                     {ArgText("app", app), ArgNumber("session", session), ArgNumber("tokenLength", tokenLength),
                      ArgNumber("vendorLength", vendorLength), ArgCapacity("otpLen", otpLen),
                      ArgCapacity("newTokenLen", newTokenLen)},
                     [&](ExportCall& call) {
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByName(call, app, owner)) {
                             return refused;
                         }
                         return GetOtp(call, tokenLength, token, vendorLength, vendorData, otpLen, otp, newTokenLen,
                                       newToken);
                     });
}

extern "C" TavStatus TAV_API TAV3_GetOTP(uint32_t instance, int32_t session, uint32_t tokenLength, const uint8_t* token,
                                         uint32_t vendorLength, const uint8_t* vendorData, uint16_t* otpLen,
                                         uint8_t* otp, uint16_t* newTokenLen, uint8_t* newToken) {
    return RunExport("TAV3_GetOTP",
                     {ArgNumber("instance", instance), ArgNumber("session", session),
                      ArgNumber("tokenLength", tokenLength), ArgNumber("vendorLength", vendorLength),
                      ArgCapacity("otpLen", otpLen), ArgCapacity("newTokenLen", newTokenLen)},
                     [&](ExportCall& call) {
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByInstance(call, instance, owner)) {
                             return refused;
                         }
                         return GetOtp(call, tokenLength, token, vendorLength, vendorData, otpLen, otp, newTokenLen,
                                       newToken);
                     });
}
