#pragma once
// The messages of a provisioning session (README.md, "Provisioning"). Every
// message is a header and a body, numbers little-endian:
//
//   "ZSIM" | version (1 byte, 1) | kind (1) | body size (2)
//
//   kind 1, hello (device):     session (4) | nonce (16)
//   kind 2, provision (server): nonce (16) | digits (1) | counter (8) |
//                               secret size (1) | secret
//   kind 3, acknowledge (device): session (4) | digits (1) | counter (8) |
//                               token size (2)

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteView.h"
#include "SecretBytes.h"
#include "agent/AgentLibrary.h"

inline constexpr int32_t kProvisioningDataType = 600;
inline constexpr size_t kNonceSize = 16;
using Nonce = std::array<uint8_t, kNonceSize>;

struct ProvisionRequest {
    Nonce nonce{};
    uint8_t digits = 0;
    uint64_t counter = 0;
    SecretBytes secret;
};

std::vector<uint8_t> HelloMessage(int32_t session, const Nonce& nonce);
std::vector<uint8_t> AcknowledgeMessage(int32_t session, uint8_t digits, uint64_t counter, uint16_t tokenSize);

// kTavOk with request filled; kStatusUnsupportedVersion for a message of
// another version; kStatusMalformedMessage for anything else that is not a
// provision message with supported digits and secret size.
TavStatus ReadProvisionRequest(ByteView message, ProvisionRequest& request);
