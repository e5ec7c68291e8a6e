/*
 * A three-state machine that turns pieces of input into events. Feed hands the rest of the piece
 * to the step for the current state, and that step returns how many bytes it used. The header step
 * chooses what follows: a body, a skip, or the next header at once for an empty frame. Half-read
 * lengths and bodies stay in the members between calls, so one decoder must be given the whole
 * input in order.
 */
#include "FrameDecoder.h"

#include <algorithm>
#include <utility>

#include "FrameLimits.h"

void FrameDecoder::Feed(const char* data, std::size_t size, std::vector<InputEvent>& events) {
    while (size > 0) {
        std::size_t used = 0;
        switch (state_) {
            case State::Header: used = TakeHeader(data, size, events); break;
            case State::Body: used = TakeBody(data, size, events); break;
            case State::Skip: used = TakeSkipped(size); break;
        }
        data += used;
        size -= used;
    }
}

void FrameDecoder::Finish(std::vector<InputEvent>& events) {
    if (state_ == State::Body) events.push_back(InputEvent{InputEvent::Truncated, std::string(), length_});
    if (state_ == State::Header && headerBytes_ > 0)
        events.push_back(InputEvent{InputEvent::Truncated, std::string(), 0});
    state_ = State::Header;
    headerBytes_ = 0;
    length_ = 0;
    body_.clear();
}

std::size_t FrameDecoder::TakeHeader(const char* data, std::size_t size, std::vector<InputEvent>& events) {
    const std::size_t used = std::min(size, kFrameHeaderSize - headerBytes_);
    std::copy(data, data + used, header_ + headerBytes_);
    headerBytes_ += used;
    if (headerBytes_ < kFrameHeaderSize) return used;
    headerBytes_ = 0;
    // The bytes 10 01 00 00 (hex) give 0x10 + 0x01 * 256 = 272. The casts come first so that a top
    // byte of 0x80 or more is not shifted into the sign of an int.
    length_ = static_cast<std::uint32_t>(header_[0]) | static_cast<std::uint32_t>(header_[1]) << 8 |
              static_cast<std::uint32_t>(header_[2]) << 16 | static_cast<std::uint32_t>(header_[3]) << 24;
    remaining_ = length_;
    if (length_ > limit_) {
        events.push_back(InputEvent{InputEvent::Oversized, std::string(), length_});
        state_ = State::Skip;
    } else if (length_ == 0) {
        // An empty frame is complete with its header. Sent to the body state, it would go
        // unreported until another byte came.
        events.push_back(InputEvent{InputEvent::Frame, std::string(), 0});
    } else {
        body_.clear();
        state_ = State::Body;
    }
    return used;
}

std::size_t FrameDecoder::TakeBody(const char* data, std::size_t size, std::vector<InputEvent>& events) {
    const std::size_t used = std::min<std::size_t>(size, remaining_);
    body_.append(data, used);
    remaining_ -= static_cast<std::uint32_t>(used);
    if (remaining_ == 0) {
        events.push_back(InputEvent{InputEvent::Frame, std::move(body_), length_});
        body_ = std::string();
        state_ = State::Header;
    }
    return used;
}

std::size_t FrameDecoder::TakeSkipped(std::size_t size) {
    const std::size_t used = std::min<std::size_t>(size, remaining_);
    remaining_ -= static_cast<std::uint32_t>(used);
    if (remaining_ == 0) state_ = State::Header;
    return used;
}
