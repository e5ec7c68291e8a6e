// One-time passwords from an encrypted token: script's, or a token file of
// the page's. The new token the agent may hand back goes to script only.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "agent/AgentCallFrame.h"
#include "agent/TokenFiles.h"
#include "script/Base64.h"

namespace OrvexWebAPI {

namespace {
constexpr AgentOperation kGetOTP{"GetOTP", kGuardAllocation | kGuardPlugin};

bool Present(const char* text) { return text != nullptr && *text != '\0'; }

std::vector<uint8_t> Decoded(const Base64Text& text) {
    if (text.text == nullptr || text.length == 0) return {};
    return DecodeBase64(text.text, text.length);
}

// A token file named but missing throws 20: the agent is never asked without
// the token the page meant.
std::vector<uint8_t> TokenFor(const OtpRequest& request) {
    if (request.token.text != nullptr && request.token.length > 0) return Decoded(request.token);
    if (!Present(request.fileName)) return {};
    std::unique_ptr<uint8_t[]> bytes;
    const uint32_t size = LoadTokenFile(request.origin, request.fileName, bytes);
    return std::vector<uint8_t>(bytes.get(), bytes.get() + size);
}

const uint8_t* OrNull(const std::vector<uint8_t>& bytes) { return bytes.empty() ? nullptr : bytes.data(); }

// One output of the password call: no buffer when nothing is expected, as
// the agent is told by the capacity.
class OtpOutput {
public:
    explicit OtpOutput(uint16_t expected)
        : size_(expected), bytes_(expected > 0 ? std::make_unique<uint8_t[]>(expected) : nullptr), length_(expected) {}

    uint16_t* length() { return &length_; }
    uint8_t* data() { return bytes_.get(); }
    int32_t Length() const { return length_; }
    // What the agent reported written and the buffer holds.
    size_t Written() const { return bytes_ ? std::min(length_, size_) : 0; }
    std::string Encoded() const { return EncodeBase64(bytes_.get(), Written()); }
    // The bytes as text, ended by a zero byte among them.
    std::string Text() const {
        const char* text = reinterpret_cast<const char*>(bytes_.get());
        return std::string(text, strnlen(text, Written()));
    }

private:
    uint16_t size_;
    std::unique_ptr<uint8_t[]> bytes_;
    uint16_t length_;
};

void WritePassword(JSObject& result, TavStatus status, const OtpOutput& otp, const OtpOutput& token) {
    WriteStatus(result, status);
    if (status == kTavBufferTooSmall) {
        result.Property("requiredOTPDataLen") = JSObject(otp.Length());
        result.Property("requiredEncTokenDataLen") = JSObject(token.Length());
    } else if (status == kTavOk) {
        if (otp.Written() > 0) {
            result.Property("b64OTP") = JSObject(otp.Encoded());
            result.Property("OTP") = JSObject(otp.Text());
        }
        if (token.Written() > 0) result.Property("b64EncToken") = JSObject(token.Encoded());
    }
}
}  // namespace

void CZORPluginTAV::GetOTP(const AppIdentity& app, const OtpRequest& request, JSObject& result) const {
    RunOperation(kGetOTP, exports_.TAV_GetOTP, result, [&](JSObject& r) {
        const std::vector<uint8_t> token = TokenFor(request);
        const std::vector<uint8_t> vendor = Decoded(request.vendorData);
        OtpOutput otp(request.expectedOtpLength);
        OtpOutput newToken(request.expectedTokenLength);
        const auto tokenSize = static_cast<uint32_t>(token.size());
        const auto vendorSize = static_cast<uint32_t>(vendor.size());
        const std::optional<TavStatus> status = CallByIdentity(
            app, exports_.TAV3_GetOTP, r,
            [&](const char* name) {
                return exports_.TAV_GetOTP(name, request.session, tokenSize, OrNull(token), vendorSize, OrNull(vendor),
                                           otp.length(), otp.data(), newToken.length(), newToken.data());
            },
            [&](uint32_t instance) {
                return exports_.TAV3_GetOTP(instance, request.session, tokenSize, OrNull(token), vendorSize,
                                            OrNull(vendor), otp.length(), otp.data(), newToken.length(),
                                            newToken.data());
            });
        if (status) WritePassword(r, *status, otp, newToken);
    });
}

}  // namespace OrvexWebAPI
