#pragma once
// The message that opens a remote display session's channel: the server's
// session identifier, its channel-setup message and the encrypted token, as
// the display library takes them. Pure bytes.
//
//   2 bytes  identifier length i, big-endian
//   i bytes  identifier
//   s bytes  setup message (no length of its own)
//   2 bytes  token length t, big-endian
//   t bytes  token
#include <cstddef>
#include <cstdint>
#include <vector>

namespace OrvexWebAPI {

inline constexpr size_t kChannelFieldLimit = 0xFFFF;

struct ByteRange {
    const uint8_t* data = nullptr;  // may be null when size is 0
    size_t size = 0;
};

struct ChannelSetupParts {
    ByteRange identifier;
    ByteRange setup;
    ByteRange token;
};

// False, and the frame left empty, when the identifier or the token is longer
// than its 16-bit length field can say: cutting the length would make the
// library read token bytes as setup or identifier bytes.
bool BuildChannelSetupFrame(const ChannelSetupParts& parts, std::vector<uint8_t>& frame);

// The parts of a frame whose setup message is known to be setupLength bytes
// long (they point into the frame); false unless the frame is exactly that.
bool SplitChannelSetupFrame(const uint8_t* frame, size_t length, size_t setupLength, ChannelSetupParts& parts);

}  // namespace OrvexWebAPI
