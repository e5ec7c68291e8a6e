#include "RemoteFrame.h"

#include <utility>

namespace ZorSimDisplay {

namespace {

// Widened before multiplying: 65535 x 65535 x 3 is 12884508675, which does not fit 32 bits.
uint64_t PixelBytes(uint16_t width, uint16_t height) { return uint64_t{width} * height * 3; }

// A running key index: a division per byte costs more than the rest of a frame's unmasking.
class KeyStream {
public:
    explicit KeyStream(const std::vector<uint8_t>& key) : key_(key) {}
    uint8_t Unmask(uint8_t byte) {
        const uint8_t plain = byte ^ key_[k_];
        if (++k_ == key_.size()) k_ = 0;
        return plain;
    }

private:
    const std::vector<uint8_t>& key_;
    size_t k_ = 0;
};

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
    KeyStream stream(key);
    uint8_t header[kFrameHeaderSize];
    for (size_t j = 0; j < kFrameHeaderSize; ++j) header[j] = stream.Unmask(bytes[j]);
    RemoteFrame read;
    read.width = static_cast<uint16_t>(header[0] | header[1] << 8);
    read.height = static_cast<uint16_t>(header[2] | header[3] << 8);
    if (length - kFrameHeaderSize != PixelBytes(read.width, read.height)) return false;
    read.pixels.resize(size_t{read.width} * read.height);
    const uint8_t* bgr = bytes + kFrameHeaderSize;
    for (uint32_t& pixel : read.pixels) {
        const uint32_t blue = stream.Unmask(bgr[0]), green = stream.Unmask(bgr[1]), red = stream.Unmask(bgr[2]);
        pixel = red << 16 | green << 8 | blue;
        bgr += 3;
    }
    frame = std::move(read);
    return true;
}

std::vector<uint8_t> EncodeRemoteFrame(const RemoteFrame& frame, const std::vector<uint8_t>& key) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(frame.width), static_cast<uint8_t>(frame.width >> 8),
                                  static_cast<uint8_t>(frame.height), static_cast<uint8_t>(frame.height >> 8)};
    for (const uint32_t pixel : frame.pixels) {
        bytes.push_back(static_cast<uint8_t>(pixel));
        bytes.push_back(static_cast<uint8_t>(pixel >> 8));
        bytes.push_back(static_cast<uint8_t>(pixel >> 16));
    }
    if (key.empty()) return bytes;
    KeyStream stream(key);
    for (uint8_t& byte : bytes) byte = stream.Unmask(byte);
    return bytes;
}

}  // namespace ZorSimDisplay
