/*
 * Seals digits, counter and secret into an encrypted, authenticated token and opens such tokens
 * again. SealToken lays out the plain content, encrypts it under a new IV and appends a MAC over
 * all that precedes it. OpenToken runs the other way: size and version, then the MAC, and only
 * then decryption and parsing. Both take the encryption key and the MAC key from the same device
 * key, so sealing and opening must be given the same one.
 */
#include "SealedToken.h"

#include <algorithm>
#include <array>

#include "Cng.h"
#include "Hotp.h"
#include "SimulatorInterface.h"

namespace {

constexpr uint8_t kTokenVersion = 1;
constexpr size_t kIvOffset = 1;
constexpr size_t kCipherOffset = kIvOffset + kAesBlockSize;
constexpr size_t kPlainHeaderSize = 1 + 8 + 1;

ByteView EncryptionKey(const SecretBytes& deviceKey) { return ByteView{deviceKey.data(), kAesKeySize}; }

// The rest of the device key after the encryption part. The key must be longer than kAesKeySize,
// since the subtraction would wrap around for a shorter one.
ByteView MacKey(const SecretBytes& deviceKey) {
    return ByteView{deviceKey.data() + kAesKeySize, deviceKey.size() - kAesKeySize};
}

// The secret size is stored in a single byte, so callers must keep it to 255 or less. The result
// is a SecretBytes, so this plain copy is wiped when it goes.
SecretBytes PlainContent(uint8_t digits, uint64_t counter, ByteView secret) {
    SecretBytes plain(kPlainHeaderSize + secret.size);
    uint8_t* out = plain.data();
    *out++ = digits;
    for (size_t i = 0; i < 8; ++i) {
        *out++ = static_cast<uint8_t>(counter >> (8 * i));
    }
    *out++ = static_cast<uint8_t>(secret.size);
    std::copy(secret.data, secret.data + secret.size, out);
    return plain;
}

bool ReadPlainContent(const SecretBytes& plain, TokenContent& content) {
    if (plain.size() < kPlainHeaderSize) {
        return false;
    }
    const uint8_t* in = plain.data();
    const uint8_t digits = in[0];
    uint64_t counter = 0;
    for (size_t i = 0; i < 8; ++i) {
        // Widened before the shift, because a byte promoted to int cannot be shifted by 32 or
        // more.
        counter |= static_cast<uint64_t>(in[1 + i]) << (8 * i);
    }
    const size_t secretSize = in[9];
    // The size must fit exactly, and content is written only below this point, so a failed read
    // leaves it as it was.
    if (!IsSupportedDigitCount(digits) || secretSize < kMinSecretSize || secretSize > kMaxSecretSize ||
        plain.size() != kPlainHeaderSize + secretSize) {
        return false;
    }
    content.digits = digits;
    content.counter = counter;
    content.secret = SecretBytes(in + kPlainHeaderSize, secretSize);
    return true;
}

// Compares every byte whatever the first difference, so that the time taken
// tells nothing about how much of a forged MAC was right.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t size) {
    uint8_t difference = 0;
    for (size_t i = 0; i < size; ++i) {
        difference |= a[i] ^ b[i];
    }
    return difference == 0;
}

}  // namespace

size_t SealedTokenSize(size_t secretSize) {
    const size_t plain = kPlainHeaderSize + secretSize;
    // Padding adds 1 to 16 bytes, hence a block more than the division gives. A 20-byte secret
    // makes 30 plain bytes, 2 blocks, and a token of 17 + 32 + 32 = 81 bytes; a 22-byte one fills
    // 32 exactly and still gets a third block.
    return kCipherOffset + (plain / kAesBlockSize + 1) * kAesBlockSize + kSha256Size;
}

std::vector<uint8_t> SealToken(const SecretBytes& deviceKey, uint8_t digits, uint64_t counter, ByteView secret) {
    std::array<uint8_t, kAesBlockSize> iv{};
    FillRandom(iv.data(), iv.size());
    const std::vector<uint8_t> cipher =
        AesCbcEncrypt(EncryptionKey(deviceKey), iv, PlainContent(digits, counter, secret).view());
    std::vector<uint8_t> token;
    token.reserve(kCipherOffset + cipher.size() + kSha256Size);
    token.push_back(kTokenVersion);
    token.insert(token.end(), iv.begin(), iv.end());
    token.insert(token.end(), cipher.begin(), cipher.end());
    // Taken when version, IV and ciphertext are in place and before the MAC itself is appended;
    // OpenToken computes it over the same range.
    const std::array<uint8_t, kSha256Size> mac = HmacSha256(MacKey(deviceKey), {View(token)});
    token.insert(token.end(), mac.begin(), mac.end());
    return token;
}

TavStatus OpenToken(const SecretBytes& deviceKey, ByteView token, TokenContent& content) {
    // The size limits come first, so that the subtraction cannot wrap around and the version byte
    // exists.
    if (token.size < SealedTokenSize(kMinSecretSize) || token.size > SealedTokenSize(kMaxSecretSize) ||
        (token.size - kCipherOffset - kSha256Size) % kAesBlockSize != 0 || token.data[0] != kTokenVersion) {
        return ZorSim::kStatusTokenRefused;
    }
    const size_t macOffset = token.size - kSha256Size;
    // Checked before decrypting, so that altered ciphertext never reaches the padding check.
    const std::array<uint8_t, kSha256Size> mac = HmacSha256(MacKey(deviceKey), {ByteView{token.data, macOffset}});
    if (!SameBytes(mac.data(), token.data + macOffset, kSha256Size)) {
        return ZorSim::kStatusTokenRefused;
    }
    std::array<uint8_t, kAesBlockSize> iv{};
    std::copy(token.data + kIvOffset, token.data + kCipherOffset, iv.begin());
    SecretBytes plain;
    if (!AesCbcDecrypt(EncryptionKey(deviceKey), iv, ByteView{token.data + kCipherOffset, macOffset - kCipherOffset},
                       plain) ||
        !ReadPlainContent(plain, content)) {
        return ZorSim::kStatusTokenRefused;
    }
    return kTavOk;
}
