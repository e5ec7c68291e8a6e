/*
 * One loop on a detached thread reads a piece, decodes it and queues its events until a read fails
 * or brings nothing; a frame cut short is then reported ahead of the end item.
 */
#include "InputReader.h"

#include <thread>
#include <utility>
#include <vector>

#include "FrameDecoder.h"
#include "FrameLimits.h"

namespace {

constexpr DWORD kReadSize = 64 * 1024;

void ReadFrames(HANDLE input, const std::shared_ptr<InputQueue>& queue) {
    FrameDecoder decoder(kMaxInputFrame);
    std::vector<char> buffer(kReadSize);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(input, buffer.data(), kReadSize, &read, nullptr) || read == 0) break;
        std::vector<InputEvent> events;
        decoder.Feed(buffer.data(), read, events);
        queue->Push(std::move(events));
    }
    std::vector<InputEvent> events;
    decoder.Finish(events);
    queue->Push(std::move(events));
    queue->PushEnd();
}

}  // namespace

void StartInputReader(HANDLE input, std::shared_ptr<InputQueue> queue) {
    std::thread([input, queue = std::move(queue)] {
        try {
            ReadFrames(input, queue);
        } catch (...) {
            // An exception leaving the thread would terminate the process; this way the control's
            // thread sees the input end.
            queue->PushEnd();
        }
    }).detach();
}
