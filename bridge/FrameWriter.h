#pragma once
// Frames to the browser: the 4-byte length, then the message. Used on the
// control's thread only.
#include <windows.h>

#include <string>

class FrameWriter {
public:
    explicit FrameWriter(HANDLE output) : output_(output) {}
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Writes `message` whole. The caller keeps it within the browser's
    // limit, since only the caller can say which call it answers; a message
    // over it all the same is replaced by an error for no call, as one
    // byte more would end the connection. Once a write failed the browser is
    // gone, and nothing more is written.
    void Write(const std::string& message);
    bool Broken() const { return broken_; }

private:
    void WriteFrame(const std::string& message);
    bool WriteAll(const char* data, size_t size);

    HANDLE output_;
    bool broken_ = false;
};
