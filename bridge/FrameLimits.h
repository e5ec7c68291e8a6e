#pragma once
// The sizes browsers allow a native-messaging host: what they send may be
// large (a package, a frame), what they take back is capped, and a message
// one byte over the cap ends the connection.
#include <cstddef>
#include <cstdint>

constexpr std::uint32_t kMaxInputFrame = 16u * 1024u * 1024u;
constexpr std::size_t kMaxOutputFrame = 1024u * 1024u;
constexpr std::size_t kFrameHeaderSize = 4;
