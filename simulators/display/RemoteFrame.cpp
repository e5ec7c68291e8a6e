/*
 * Derives a stream key from a channel setup frame and converts frames between masked bytes and RGB
 * pixels. Masking is an XOR with the repeating key, so one routine serves decoding and encoding,
 * and both swap blue and red on the way. The functions share no state.
 */
#include "RemoteFrame.h"

#include <utility>

namespace ZorSimDisplay {

namespace {

// Widened before multiplying: 65535 x 65535 x 3 is 12884508675, which does not fit 32 bits.
uint64_t PixelBytes(uint16_t width, uint16_t height) { return uint64_t{width} * height * 3; }

// A running key index: a division per byte costs more than the rest of a frame's unmasking.
void Mask(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& key) {
    // The key must not be empty, since its first byte is read before the index is compared with
    // its size; both callers check.
    size_t k = 0;
    for (uint8_t& byte : bytes) {
        byte ^= key[k];
        if (++k == key.size()) k = 0;
    }
}

}  // namespace

std::vector<uint8_t> StreamKeyFor(const uint8_t* channelFrame, size_t length) {
    if (channelFrame == nullptr || length < 4) return {};
    const size_t identifier = static_cast<size_t>(channelFrame[0]) << 8 | channelFrame[1];
    // The length is at least 4 here, so the subtraction cannot wrap. An identifier of 2 bytes
    // needs a frame of at least 6.
    if (identifier == 0 || identifier > length - 4) return {};
    uint8_t sum = 0;
    for (size_t j = 0; j < length; ++j) sum = static_cast<uint8_t>(sum + channelFrame[j]);
    std::vector<uint8_t> key(kStreamKeySize);
    // With a sum of 0x10 the key starts 0x4A, 0x4B, 0x48.
    for (size_t k = 0; k < key.size(); ++k) key[k] = static_cast<uint8_t>(0x5A ^ k ^ sum);
    return key;
}

bool DecodeRemoteFrame(const uint8_t* bytes, size_t length, const std::vector<uint8_t>& key, RemoteFrame& frame) {
    if (bytes == nullptr || key.empty() || length < kFrameHeaderSize) return false;
    std::vector<uint8_t> plain(bytes, bytes + length);
    // The header is masked too, so the size can be read only after this; the key starts at the
    // header's first byte.
    Mask(plain, key);
    // Filled apart from the caller's frame, which stays untouched when decoding fails.
    RemoteFrame read;
    read.width = static_cast<uint16_t>(plain[0] | plain[1] << 8);
    read.height = static_cast<uint16_t>(plain[2] | plain[3] << 8);
    // An exact match: missing and surplus bytes are both refused, while a header with a zero
    // dimension and no pixels passes.
    if (length - kFrameHeaderSize != PixelBytes(read.width, read.height)) return false;
    read.rgb.resize(length - kFrameHeaderSize);
    for (size_t p = 0; p + 2 < read.rgb.size(); p += 3) {
        const uint8_t* bgr = &plain[kFrameHeaderSize + p];
        read.rgb[p] = bgr[2];
        read.rgb[p + 1] = bgr[1];
        read.rgb[p + 2] = bgr[0];
    }
    frame = std::move(read);
    return true;
}

std::vector<uint8_t> EncodeRemoteFrame(const RemoteFrame& frame, const std::vector<uint8_t>& key) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(frame.width), static_cast<uint8_t>(frame.width >> 8),
                                  static_cast<uint8_t>(frame.height), static_cast<uint8_t>(frame.height >> 8)};
    for (size_t p = 0; p + 2 < frame.rgb.size(); p += 3) {
        bytes.push_back(frame.rgb[p + 2]);
        bytes.push_back(frame.rgb[p + 1]);
        bytes.push_back(frame.rgb[p]);
    }
    // An empty key leaves the bytes unmasked, a form DecodeRemoteFrame refuses.
    if (!key.empty()) Mask(bytes, key);
    return bytes;
}

}  // namespace ZorSimDisplay
