#pragma once
// Frames to the browser: the 4-byte length, then the message. The one place
// that decides what reaches the browser: a message over its limit
// (FrameLimits.h) would end the connection, so the error that names it goes
// instead, for the call it answered. Used on the control's thread only.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ErrorCodes.h"

class FrameWriter {
public:
    explicit FrameWriter(HANDLE output) : output_(output) {}
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // `message` answers the call `answers` (none: it is unsolicited) and is
    // `what` ("the answer of tavGetVersion") to the error that goes in its
    // place when it is too large.
    void Write(const std::string& message, const std::optional<std::int64_t>& answers, const std::string& what);
    // A message that answers no call, named by its size alone if too large.
    void Write(const std::string& message);
    void WriteError(const std::optional<std::int64_t>& answers, ErrorCode code, const std::string& error);
    // Once a write failed the browser is gone, and nothing more is written.
    bool Broken() const { return broken_; }

private:
    void WithinLimit(const std::string& message, const std::optional<std::int64_t>& answers,
                     const std::string& tooLarge);
    void WriteFrame(const std::string& message);
    bool WriteAll(const char* data, size_t size);

    HANDLE output_;
    bool broken_ = false;
};
