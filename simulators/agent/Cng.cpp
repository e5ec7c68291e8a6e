/*
 * Wraps CNG for random bytes, HMAC and AES-CBC. Each HMAC or AES call opens its own provider and
 * builds its own hash or key, so calls share no state and need no lock. Failures go through
 * Require and become exceptions, except in the decrypt step itself, which answers false.
 */
#include "Cng.h"

#include <windows.h>

#include <bcrypt.h>

#include <climits>
#include <stdexcept>

#include "framework/Owners.h"

namespace {

using UniqueAlgorithm = OrvexWebAPI::UniqueAlgorithmProvider;
using OrvexWebAPI::UniqueCryptKey;
using OrvexWebAPI::UniqueHash;

void Require(NTSTATUS status, const char* step) {
    if (!BCRYPT_SUCCESS(status)) {
        throw std::runtime_error(step);
    }
}

// CNG takes non-const pointers for what it only reads.
PUCHAR Input(const uint8_t* data) { return const_cast<PUCHAR>(data); }

// CNG takes lengths as a 32-bit ULONG. Without the check, a 64-bit size of 4294967296 would be
// cast to 0 and the input silently skipped.
ULONG Size(size_t size) {
    if (size > ULONG_MAX) {
        throw std::runtime_error("input too long");
    }
    return static_cast<ULONG>(size);
}

UniqueAlgorithm OpenAlgorithm(LPCWSTR name, ULONG flags) {
    UniqueAlgorithm algorithm;
    Require(BCryptOpenAlgorithmProvider(algorithm.put(), name, nullptr, flags), "open algorithm");
    return algorithm;
}

template <size_t N>
std::array<uint8_t, N> Hmac(LPCWSTR name, ByteView key, std::initializer_list<ByteView> parts) {
    const UniqueAlgorithm algorithm = OpenAlgorithm(name, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    UniqueHash hash;
    // A null object buffer of size 0 makes CNG allocate the hash object itself.
    Require(BCryptCreateHash(algorithm.get(), hash.put(), nullptr, 0, Input(key.data), Size(key.size), 0),
            "create hash");
    // The parts run together without separators, so "ab" and "c" give the same MAC as "a" and
    // "bc".
    for (const ByteView& part : parts) {
        Require(BCryptHashData(hash.get(), Input(part.data), Size(part.size), 0), "hash data");
    }
    std::array<uint8_t, N> mac{};
    // CNG wants the output size to equal the digest length, so N must match the algorithm in name:
    // 20 for SHA-1, 32 for SHA-256.
    Require(BCryptFinishHash(hash.get(), mac.data(), Size(mac.size()), 0), "finish hash");
    return mac;
}

struct AesCbc {
    // Declared before key because members are destroyed in reverse order: the key must go before
    // its provider is closed.
    UniqueAlgorithm algorithm;
    UniqueCryptKey key;
};

AesCbc AesCbcKey(ByteView key) {
    // CNG would also accept 16 or 24 bytes and quietly choose AES-128 or AES-192.
    if (key.size != kAesKeySize) {
        throw std::runtime_error("AES key size");
    }
    AesCbc aes{OpenAlgorithm(BCRYPT_AES_ALGORITHM, 0), {}};
    // Set before the key is generated, since the key takes its chaining mode from the provider at
    // that point.
    Require(BCryptSetProperty(aes.algorithm.get(), BCRYPT_CHAINING_MODE,
                              reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                              sizeof(BCRYPT_CHAIN_MODE_CBC), 0),
            "chaining mode");
    Require(
        BCryptGenerateSymmetricKey(aes.algorithm.get(), aes.key.put(), nullptr, 0, Input(key.data), Size(key.size), 0),
        "AES key");
    return aes;
}

}  // namespace

void FillRandom(uint8_t* out, size_t size) {
    Require(BCryptGenRandom(nullptr, out, Size(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG), "random");
}

std::array<uint8_t, kSha1Size> HmacSha1(ByteView key, std::initializer_list<ByteView> parts) {
    return Hmac<kSha1Size>(BCRYPT_SHA1_ALGORITHM, key, parts);
}

std::array<uint8_t, kSha256Size> HmacSha256(ByteView key, std::initializer_list<ByteView> parts) {
    return Hmac<kSha256Size>(BCRYPT_SHA256_ALGORITHM, key, parts);
}

std::vector<uint8_t> AesCbcEncrypt(ByteView key, const std::array<uint8_t, kAesBlockSize>& iv, ByteView plain) {
    const AesCbc aes = AesCbcKey(key);
    // CNG advances the IV it is given.
    std::array<uint8_t, kAesBlockSize> chain = iv;
    // Padding adds 1 to 16 bytes: 20 plain bytes need (20 / 16 + 1) * 16 = 32, 16 also need 32,
    // and empty input needs 16.
    std::vector<uint8_t> cipher((plain.size / kAesBlockSize + 1) * kAesBlockSize);
    ULONG written = 0;
    Require(BCryptEncrypt(aes.key.get(), Input(plain.data), Size(plain.size), nullptr, chain.data(), Size(chain.size()),
                          cipher.data(), Size(cipher.size()), &written, BCRYPT_BLOCK_PADDING),
            "encrypt");
    cipher.resize(written);
    return cipher;
}

bool AesCbcDecrypt(ByteView key, const std::array<uint8_t, kAesBlockSize>& iv, ByteView cipher, SecretBytes& plain) {
    const AesCbc aes = AesCbcKey(key);
    std::array<uint8_t, kAesBlockSize> chain = iv;
    SecretBytes padded(cipher.size);
    ULONG written = 0;
    if (!BCRYPT_SUCCESS(BCryptDecrypt(aes.key.get(), Input(cipher.data), Size(cipher.size), nullptr, chain.data(),
                                      Size(chain.size()), padded.data(), Size(padded.size()), &written,
                                      BCRYPT_BLOCK_PADDING))) {
        return false;
    }
    // written leaves out the padding, so only the real plaintext is copied. On failure plain keeps
    // its earlier content.
    plain = SecretBytes(padded.data(), written);
    return true;
}
