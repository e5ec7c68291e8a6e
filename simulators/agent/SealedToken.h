#pragma once
// The encrypted token the device hands out: what it needs to make passwords,
// readable only with its device key, and refused when changed in any byte.
//
//   version (1 byte, 1) | IV (16) | ciphertext | MAC (32)
//
// The ciphertext is AES-256-CBC (PKCS #7 padding) under the first half of
// the device key, of: digits (1) | counter (8, little-endian) | secret size
// (1) | secret. The MAC is HMAC-SHA-256 under the second half, over version,
// IV and ciphertext (encrypt-then-MAC). Each sealing draws a fresh IV.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteView.h"
#include "SecretBytes.h"
#include "agent/AgentLibrary.h"

struct TokenContent {
    uint8_t digits = 0;
    uint64_t counter = 0;
    SecretBytes secret;
};

size_t SealedTokenSize(size_t secretSize);

std::vector<uint8_t> SealToken(const SecretBytes& deviceKey, uint8_t digits, uint64_t counter, ByteView secret);

// kTavOk with content filled, or kStatusTokenRefused.
TavStatus OpenToken(const SecretBytes& deviceKey, ByteView token, TokenContent& content);
