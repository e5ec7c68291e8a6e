/*
 * Hashes data piece by piece with CNG and gives the digest as hexadecimal text. The constructor
 * opens the provider and the hash, Add may be called repeatedly, and HexDigest finishes the hash,
 * so it comes last and once. A CNG call that fails throws through Require.
 */
#include "Sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

namespace {

constexpr ULONG kDigestBytes = 32;

void Require(NTSTATUS status) {
    if (!BCRYPT_SUCCESS(status)) {
        throw std::runtime_error("SHA-256 not available");
    }
}

}  // namespace

Sha256::Sha256() {
    Require(BCryptOpenAlgorithmProvider(algorithm_.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    Require(BCryptCreateHash(algorithm_.get(), hash_.put(), nullptr, 0, nullptr, 0, 0));
}

void Sha256::Add(const void* data, size_t size) {
    // Empty input leaves the hash unchanged, so data may be null when size is 0.
    if (size > 0) {
        Require(BCryptHashData(hash_.get(), static_cast<PUCHAR>(const_cast<void*>(data)), static_cast<ULONG>(size), 0));
    }
}

std::string Sha256::HexDigest() {
    static const char kHex[] = "0123456789abcdef";
    UCHAR digest[kDigestBytes];
    Require(BCryptFinishHash(hash_.get(), digest, kDigestBytes, 0));
    std::string text;
    for (const UCHAR byte : digest) {
        // High half first: 0xA5 becomes "a5".
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

std::string Sha256Hex(const void* data, size_t size) {
    Sha256 hash;
    hash.Add(data, size);
    return hash.HexDigest();
}
