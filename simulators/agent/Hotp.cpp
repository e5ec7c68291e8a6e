/*
 * Turns a counter into a decimal password through an HMAC and a 31-bit number cut out of it.
 */
#include "Hotp.h"

#include <array>

#include "Cng.h"

std::string Hotp(ByteView secret, uint64_t counter, uint8_t digits) {
    std::array<uint8_t, 8> moving{};
    for (size_t i = 0; i < moving.size(); ++i) {
        moving[moving.size() - 1 - i] = static_cast<uint8_t>(counter >> (8 * i));
    }
    const std::array<uint8_t, kSha1Size> mac = HmacSha1(secret, {ByteView{moving.data(), moving.size()}});
    // At most 15, so offset + 3 stays within the 20 bytes.
    const size_t offset = mac[kSha1Size - 1] & 0x0F;
    uint32_t code = (static_cast<uint32_t>(mac[offset] & 0x7F) << 24) | (static_cast<uint32_t>(mac[offset + 1]) << 16) |
                    (static_cast<uint32_t>(mac[offset + 2]) << 8) | mac[offset + 3];
    std::string password(digits, '0');
    // Fills from the right: 1284755224 with 6 digits gives 755224.
    for (size_t i = digits; i > 0; --i) {
        password[i - 1] = static_cast<char>('0' + code % 10);
        code /= 10;
    }
    return password;
}
