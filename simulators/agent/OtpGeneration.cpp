// One-time passwords from a sealed token (SealedToken.h): the RFC 4226 HOTP
// for the token's counter and, when the caller gives room for it (a token
// capacity above 0), the token sealed anew with the counter advanced. The
// device keeps no counter of its own: the token is the state, so a caller
// that asks for no new token gets the same password next time. With a short
// buffer both lengths needed are answered. The session handle and the
// vendor data are not used.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AgentExports.h"
#include "DeviceKey.h"
#include "ExportCall.h"
#include "Hotp.h"
#include "OutputBuffer.h"
#include "SealedToken.h"
#include "SessionOwners.h"

namespace {

// Merges two buffer checks into one status. A real refusal in either place wins over a short
// buffer: (too small, invalid argument) gives invalid argument, while (too small, ok) and (ok, too
// small) both give too small.
TavStatus FirstRefusal(TavStatus first, TavStatus second) {
    for (const TavStatus status : {first, second}) {
        if (status != kTavOk && status != kTavBufferTooSmall) {
            return status;
        }
    }
    return first != kTavOk ? first : second;
}

// Shared body of both exports, run once the owner is resolved. It opens the token, computes the
// password and checks both buffers before it writes to either.
TavStatus GetOtp(ExportCall& call, uint32_t tokenLength, const uint8_t* token, uint32_t vendorLength,
                 const uint8_t* vendorData, uint16_t* otpLen, uint8_t* otp, uint16_t* newTokenLen, uint8_t* newToken) {
    // The vendor data is only checked for consistency: a length above 0 needs a pointer, and a
    // null pointer with length 0 is accepted.
    if (tokenLength == 0 || token == nullptr || (vendorLength > 0 && vendorData == nullptr)) {
        return ZorSim::kStatusInvalidArgument;
    }
    SecretBytes deviceKey;
    if (const TavStatus refused = LoadDeviceKey(call.Configured().keyPath, deviceKey)) {
        return refused;
    }
    TokenContent content;
    if (const TavStatus refused = OpenToken(deviceKey, ByteView{token, tokenLength}, content)) {
        return refused;
    }
    // A null length pointer and a capacity of 0 both mean that no new token is wanted.
    const bool wantsToken = newTokenLen != nullptr && *newTokenLen > 0;
    // The last counter value has no successor, as adding 1 would wrap to 0 and start the password
    // sequence over. Such a token still yields its password when no new token is asked for.
    if (wantsToken && content.counter == UINT64_MAX) {
        return ZorSim::kStatusCounterExhausted;
    }
    const std::string password = Hotp(content.secret.view(), content.counter, content.digits);
    const size_t tokenSize = SealedTokenSize(content.secret.size());
    // Both buffers are judged before anything is copied, so the caller never gets a password
    // without the advanced token it asked for.
    const TavStatus status = FirstRefusal(CheckRoom(otpLen, otp, password.size()),
                                          wantsToken ? CheckRoom(newTokenLen, newToken, tokenSize) : kTavOk);
    // Only ok and too small go on. Either one also proves that otpLen is not null, which the
    // writes below depend on; any other status leaves both lengths untouched.
    if (status != kTavOk && status != kTavBufferTooSmall) {
        return status;
    }
    if (status == kTavOk) {
        std::memcpy(otp, password.data(), password.size());
        if (wantsToken) {
            // The password above used the old counter and the new token carries the next one: a
            // token at counter 7 yields password 7 and a token at 8.
            const std::vector<uint8_t> advanced =
                SealToken(deviceKey, content.digits, content.counter + 1, content.secret.view());
            std::memcpy(newToken, advanced.data(), advanced.size());
        }
    }
    *otpLen = static_cast<uint16_t>(password.size());
    call.Output("otpLen", *otpLen);
    // With a sealed size of, say, 60 bytes, a capacity of 0 gets back 0 when the password fitted,
    // but 60 when the password buffer was short, so that one failed call reveals both sizes.
    if (newTokenLen != nullptr) {
        *newTokenLen = static_cast<uint16_t>(wantsToken || status != kTavOk ? tokenSize : 0);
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
                         // The owner only decides whether the caller may go on; it is not passed
                         // to GetOtp, so the password depends on the token and the device key and
                         // not on who asks.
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
                         // Same check as in TAV_GetOTP, with the caller identified by instance
                         // number in place of the application name.
                         SessionOwner owner;
                         if (const TavStatus refused = OwnerByInstance(call, instance, owner)) {
                             return refused;
                         }
                         return GetOtp(call, tokenLength, token, vendorLength, vendorData, otpLen, otp, newTokenLen,
                                       newToken);
                     });
}
