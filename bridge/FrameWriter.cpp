#include "FrameWriter.h"

#include <cstdint>

#include "FrameLimits.h"
#include "Messages.h"

void FrameWriter::Write(const std::string& message) {
    if (broken_) return;
    if (message.size() > kMaxOutputFrame) {
        WriteFrame(ErrorMessage(std::nullopt, kTooLarge,
                                "a message of " + std::to_string(message.size()) +
                                    " bytes is over the browser's limit of " + std::to_string(kMaxOutputFrame) +
                                    " bytes: not sent"));
        return;
    }
    WriteFrame(message);
}

void FrameWriter::WriteFrame(const std::string& message) {
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string frame(4, '\0');
    for (int i = 0; i < 4; ++i) frame[static_cast<size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
    frame += message;
    broken_ = !WriteAll(frame.data(), frame.size());
}

bool FrameWriter::WriteAll(const char* data, size_t size) {
    if (output_ == nullptr || output_ == INVALID_HANDLE_VALUE) return false;
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(output_, data, static_cast<DWORD>(size), &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}
