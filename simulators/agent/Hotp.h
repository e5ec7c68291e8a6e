#pragma once
// HOTP one-time passwords (RFC 4226) and the limits the device puts on what
// it takes to make them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteView.h"

// RFC 4226 asks for a secret of at least 128 bits; 64 bytes is HMAC-SHA-1's
// block, past which a key is hashed down anyway.
inline constexpr size_t kMinSecretSize = 16;
inline constexpr size_t kMaxSecretSize = 64;

inline bool IsSupportedDigitCount(uint8_t digits) { return digits == 6 || digits == 8; }

// The password for `counter`: HMAC-SHA-1 of the counter as 8 big-endian
// bytes, dynamic truncation, the low `digits` decimal digits with leading
// zeros, as ASCII.
std::string Hotp(ByteView secret, uint64_t counter, uint8_t digits);
