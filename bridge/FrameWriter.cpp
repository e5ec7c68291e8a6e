/*
 * Sends messages to the browser as length-prefixed frames. Both Write overloads and WriteError
 * pass through WithinLimit, which either writes the frame or sends a kTooLarge error for the same
 * call instead. That error comes back through WithinLimit, and the detour ends there because its
 * text is cut. After a failed write, broken_ makes later frames silently dropped.
 */
#include "FrameWriter.h"

#include "FrameLimits.h"
#include "Messages.h"

namespace {

std::string Bytes(std::size_t size) { return std::to_string(size) + " bytes"; }

std::string NotSent() { return "over the browser's limit of " + Bytes(kMaxOutputFrame) + ": not sent"; }

std::string Unnamed(const std::string& message) { return "a message of " + Bytes(message.size()) + " is " + NotSent(); }

}  // namespace

void FrameWriter::Write(const std::string& message, const std::optional<std::int64_t>& answers,
                        const std::string& what) {
    WithinLimit(message, answers, what + " is " + Bytes(message.size()) + ", " + NotSent());
}

void FrameWriter::Write(const std::string& message) { WithinLimit(message, std::nullopt, Unnamed(message)); }

// An error never comes near the limit (its text is cut, FrameLimits.h), so
// the one that stands in for a message too large is always sent.
void FrameWriter::WriteError(const std::optional<std::int64_t>& answers, ErrorCode code, const std::string& error) {
    const std::string message = ErrorMessage(answers, code, error);
    WithinLimit(message, answers, Unnamed(message));
}

void FrameWriter::WithinLimit(const std::string& message, const std::optional<std::int64_t>& answers,
                              const std::string& tooLarge) {
    if (message.size() <= kMaxOutputFrame) return WriteFrame(message);
    WriteError(answers, kTooLarge, tooLarge);
}

void FrameWriter::WriteFrame(const std::string& message) {
    if (broken_) return;
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string frame(kFrameHeaderSize, '\0');
    // Lowest byte first: a length of 300 (0x012C) goes out as 2C 01 00 00.
    for (std::size_t i = 0; i < kFrameHeaderSize; ++i) frame[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    frame += message;
    // A failure may leave half a frame in the stream, where a later frame would be read as its
    // remainder, so broken_ is never reset.
    broken_ = !WriteAll(frame.data(), frame.size());
}

bool FrameWriter::WriteAll(const char* data, size_t size) {
    if (output_ == nullptr || output_ == INVALID_HANDLE_VALUE) return false;
    while (size > 0) {
        DWORD written = 0;
        // One write may take only part of the data, hence the loop; a success that wrote nothing
        // counts as failure, or the loop might never end.
        if (!WriteFile(output_, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}
