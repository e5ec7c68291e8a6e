#pragma once
// The sizes browsers allow a native-messaging host: what they send may be
// large (a package, a frame), what they take back is capped, and a message
// one byte over the cap ends the connection. The frame writer alone decides
// what goes out under the cap; the cuts below are how an error stays far
// within it whatever it repeats, so that the error the writer sends in place
// of a message too large always goes.
#include <cstddef>
#include <cstdint>

constexpr std::uint32_t kMaxInputFrame = 16u * 1024u * 1024u;
constexpr std::size_t kMaxOutputFrame = 1024u * 1024u;
constexpr std::size_t kFrameHeaderSize = 4;

// A name the page chose (a method, a message type, a callback's handle), as
// an error repeats it.
constexpr std::size_t kMaxEchoedName = 64;
// An error's whole text, the JSON reader's account of a syntax error included.
constexpr std::size_t kMaxErrorText = 64 * 1024;
// Escaped as JSON a byte takes six at most ("\u0001"); the rest of an error
// message (its type, id and code) takes far less than the room left.
static_assert(6 * kMaxErrorText + 1024 < kMaxOutputFrame, "an error must stay within the browser's limit");
