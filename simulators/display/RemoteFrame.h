#pragma once
// The simulated device's remote display formats (README.md, "Remote
// sessions"): the stream key it answers a channel setup frame with, and the
// frames a server streams, masked with that key. Pure bytes, so that native
// tests and the fuzzer reach them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZorSimDisplay {

inline constexpr size_t kStreamKeySize = 16;
inline constexpr size_t kFrameHeaderSize = 4;

// Key byte k is 0x5A ^ k ^ (the sum of the channel setup frame's bytes,
// modulo 256). Empty when the frame is not one (shorter than 4 bytes, or an
// identifier length running past it) or its identifier is empty.
std::vector<uint8_t> StreamKeyFor(const uint8_t* channelFrame, size_t length);

// A frame unmasked: width and height (16 bits each, little-endian), then
// width x height pixels of 3 bytes, blue, green, red, row by row from the top.
struct RemoteFrame {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, as the device draws them
};

// Byte j of the frame is masked with key[j % key length]. False when the key
// is empty or the pixel bytes are not exactly width x height x 3. One pass
// from the masked bytes to the pixels: a frame is the largest thing the
// device takes, so it keeps no copy of its bytes on the way.
bool DecodeRemoteFrame(const uint8_t* bytes, size_t length, const std::vector<uint8_t>& key, RemoteFrame& frame);
// The masked bytes of `frame` (its pixels must number width x height).
std::vector<uint8_t> EncodeRemoteFrame(const RemoteFrame& frame, const std::vector<uint8_t>& key);

}  // namespace ZorSimDisplay
