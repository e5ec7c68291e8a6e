#pragma once
// The platform's cryptography (CNG, bcrypt.dll) as the device uses it. Each
// function throws std::runtime_error when the platform refuses a step; the
// export frame answers that as kStatusInternalFault.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ByteView.h"
#include "SecretBytes.h"

inline constexpr size_t kAesKeySize = 32;
inline constexpr size_t kAesBlockSize = 16;
inline constexpr size_t kSha1Size = 20;
inline constexpr size_t kSha256Size = 32;

void FillRandom(uint8_t* out, size_t size);

// HMAC of the parts one after the other.
std::array<uint8_t, kSha1Size> HmacSha1(ByteView key, std::initializer_list<ByteView> parts);
std::array<uint8_t, kSha256Size> HmacSha256(ByteView key, std::initializer_list<ByteView> parts);

// AES-256 in CBC mode with PKCS #7 padding, so the ciphertext is the
// plaintext rounded up to the next whole block.
std::vector<uint8_t> AesCbcEncrypt(ByteView key, const std::array<uint8_t, kAesBlockSize>& iv, ByteView plain);
// False when the ciphertext does not decrypt to a padded plaintext.
bool AesCbcDecrypt(ByteView key, const std::array<uint8_t, kAesBlockSize>& iv, ByteView cipher, SecretBytes& plain);
