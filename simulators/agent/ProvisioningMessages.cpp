/*
 * Builds the two messages the device sends while being provisioned and parses the one it receives.
 * Both builders start from Header and then append exactly the body whose size they announced.
 * ReadProvisionRequest works from the header inwards and writes to the request only after all its
 * checks have passed, so a refused message leaves it untouched.
 */
#include "ProvisioningMessages.h"

#include <algorithm>

#include "Hotp.h"
#include "SimulatorInterface.h"

namespace {

constexpr uint8_t kMagic[] = {'Z', 'S', 'I', 'M'};
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = sizeof(kMagic) + 1 + 1 + 2;
// 16 + 1 + 8 + 1 = 26 bytes come before the secret: its size is at body offset 25 and the secret
// itself starts at 26.
constexpr size_t kProvisionFixedSize = kNonceSize + 1 + 8 + 1;

enum MessageKind : uint8_t { kHello = 1, kProvision = 2, kAcknowledge = 3 };

// Writes the low size bytes, lowest first, and drops higher ones: 300 (0x012C) in 2 bytes becomes
// 2C 01.
void AppendNumber(std::vector<uint8_t>& bytes, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

uint64_t ReadNumber(const uint8_t* bytes, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

std::vector<uint8_t> Header(MessageKind kind, size_t bodySize) {
    std::vector<uint8_t> message(std::begin(kMagic), std::end(kMagic));
    message.push_back(kVersion);
    message.push_back(kind);
    AppendNumber(message, bodySize, 2);
    return message;
}

}  // namespace

std::vector<uint8_t> HelloMessage(int32_t session, const Nonce& nonce) {
    std::vector<uint8_t> message = Header(kHello, 4 + kNonceSize);
    AppendNumber(message, static_cast<uint32_t>(session), 4);
    message.insert(message.end(), nonce.begin(), nonce.end());
    return message;
}

std::vector<uint8_t> AcknowledgeMessage(int32_t session, uint8_t digits, uint64_t counter, uint16_t tokenSize) {
    std::vector<uint8_t> message = Header(kAcknowledge, 4 + 1 + 8 + 2);
    AppendNumber(message, static_cast<uint32_t>(session), 4);
    message.push_back(digits);
    AppendNumber(message, counter, 8);
    AppendNumber(message, tokenSize, 2);
    return message;
}

TavStatus ReadProvisionRequest(ByteView message, ProvisionRequest& request) {
    // The length test has to come first, as the magic, version, kind and size are then read
    // without further checks.
    if (message.size < kHeaderSize || !std::equal(std::begin(kMagic), std::end(kMagic), message.data)) {
        return ZorSim::kStatusMalformedMessage;
    }
    // Judged before kind and size, so that a message of another version gets its own status even
    // when the rest is laid out differently.
    if (message.data[4] != kVersion) {
        return ZorSim::kStatusUnsupportedVersion;
    }
    const uint8_t* body = message.data + kHeaderSize;
    const size_t bodySize = message.size - kHeaderSize;
    // The announced size must match exactly, which refuses both cut-off messages and trailing
    // bytes. The minimum of 26 keeps the reads at offsets 16 and 25 inside the body.
    if (message.data[5] != kProvision || ReadNumber(message.data + 6, 2) != bodySize ||
        bodySize < kProvisionFixedSize) {
        return ZorSim::kStatusMalformedMessage;
    }
    const uint8_t digits = body[kNonceSize];
    const size_t secretSize = body[kProvisionFixedSize - 1];
    if (!IsSupportedDigitCount(digits) || secretSize < kMinSecretSize || secretSize > kMaxSecretSize ||
        bodySize != kProvisionFixedSize + secretSize) {
        return ZorSim::kStatusMalformedMessage;
    }
    std::copy(body, body + kNonceSize, request.nonce.begin());
    request.digits = digits;
    request.counter = ReadNumber(body + kNonceSize + 1, 8);
    request.secret = SecretBytes(body + kProvisionFixedSize, secretSize);
    return kTavOk;
}
