#pragma once
// Native-messaging frames (a 4-byte little-endian length, then that many
// bytes) cut out of the input however it arrives: bytes come in pieces of
// any size. A frame longer than the limit is skipped, and said so at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct InputEvent {
    enum Kind {
        Frame,      // `bytes` holds the frame's message
        Oversized,  // a frame of `length` bytes is skipped
        Truncated,  // the input ended inside a frame of `length` bytes (0: inside its length)
    };
    Kind kind;
    std::string bytes;
    std::uint64_t length = 0;
};

class FrameDecoder {
public:
    explicit FrameDecoder(std::uint32_t limit) : limit_(limit) {}

    // Appends the events the bytes complete.
    void Feed(const char* data, std::size_t size, std::vector<InputEvent>& events);
    // The end of the input: a Truncated event when it came inside a frame
    // (a skipped frame was reported already).
    void Finish(std::vector<InputEvent>& events);

private:
    enum class State { Header, Body, Skip };

    std::size_t TakeHeader(const char* data, std::size_t size, std::vector<InputEvent>& events);
    std::size_t TakeBody(const char* data, std::size_t size, std::vector<InputEvent>& events);
    std::size_t TakeSkipped(std::size_t size);

    std::uint32_t limit_;
    State state_ = State::Header;
    unsigned char header_[4] = {};
    std::size_t headerBytes_ = 0;
    std::uint32_t length_ = 0;
    std::uint32_t remaining_ = 0;
    std::string body_;
};
