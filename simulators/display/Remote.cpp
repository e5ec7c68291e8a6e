// The remote session: the channel's stream key answered to a channel setup
// frame, kept per session, and the frames it unmasks and draws.
#include <algorithm>
#include <memory>
#include <utility>

#include "Device.h"
#include "Drawing.h"
#include "Exports.h"
#include "RemoteFrame.h"

using namespace ZorSimDisplay;

namespace {

// Data types MEKSendRecv answers with bytes; other values succeed with an empty reply.
constexpr uint32_t kEcho = 1;
constexpr uint32_t kChannelSetup = 250;

// Called before the handle and session checks, so refused exchanges are noted too. The capacity is
// the reply length as the caller passed it, read before an answer overwrites it. Input past the
// size of lastInput is dropped, and unused bytes are zeroed.
void NoteExchange(Device& device, uint32_t dataType, uint32_t inputLength, const uint8_t* input, uint32_t capacity,
                  uint32_t commandId) {
    ZorSimDisplayView& counts = device.counts;
    ++counts.sendRecvCalls;
    counts.lastDataType = dataType;
    counts.lastCommandId = commandId;
    counts.lastInputLength = inputLength;
    counts.lastInputGiven = input != nullptr ? 1 : 0;
    counts.lastReplyCapacity = capacity;
    for (uint32_t i = 0; i < sizeof counts.lastInput; ++i)
        counts.lastInput[i] = input != nullptr && i < inputLength ? input[i] : 0;
}

// Empty replies need no buffer.
MekStatus Answer(const std::vector<uint8_t>& bytes, uint32_t* replyLength, uint8_t* reply, bool overstate) {
    const uint32_t needed = static_cast<uint32_t>(bytes.size());
    // A null reply with a length serves as a size query: the length needed is set and
    // kBufferTooSmall returned, with nothing copied.
    if (needed != 0 && (*replyLength < needed || reply == nullptr)) {
        *replyLength = needed;
        return kBufferTooSmall;
    }
    // With overstate set, the length reported is one more than the capacity given, not than the
    // bytes copied: a 16-byte key in a 64-byte buffer reports 65.
    std::copy(bytes.begin(), bytes.end(), reply);
    *replyLength = overstate ? *replyLength + 1 : needed;
    return kMekOk;
}

// The frame as the image the session shows: its pixels drawn as a logo
// covering the whole image.
ShownImage ImageOf(uint32_t imageId, const uint16_t* position, RemoteFrame&& frame) {
    ShownImage image;
    image.fields.imageId = imageId;
    image.fields.imageSize = {frame.width, frame.height};
    image.fields.logoSize = {frame.width, frame.height};
    if (!frame.pixels.empty())
        image.logo = std::make_shared<const LogoBitmap>(std::move(frame.pixels), frame.width, frame.height);
    const int32_t left = position[0], top = position[1];
    image.area = {left, top, left + frame.width, top + frame.height};
    return image;
}

}  // namespace

extern "C" MekStatus MEK_API MEKSendRecv(uint32_t initHandle, uint32_t session, uint32_t dataType, uint32_t inputLength,
                                         const uint8_t* input, uint32_t* replyLength, uint8_t* reply,
                                         uint32_t commandId) {
    if (replyLength == nullptr || (inputLength != 0 && input == nullptr)) return kInvalidArgument;
    // Only the variable's presence counts, not its value: with no buffer the call returns the size
    // needed, terminator included, and 0 when the variable is not set.
    const bool overstate = GetEnvironmentVariableA(kOverstateLengthsVariable, nullptr, 0) != 0;
    return WithDevice([&](Device& device) {
        NoteExchange(device, dataType, inputLength, input, *replyLength, commandId);
        if (!device.initialised) return kNotInitialised;
        if (initHandle != device.initHandle) return kUnknownInitHandle;
        if (device.sessions.count(session) == 0) return kUnknownSession;
        std::vector<uint8_t> answer;
        // The key is only answered here, not stored: the session can take frames once the caller
        // passes a key to MEKSetStreamKey. A setup frame that yields no key gives an empty reply
        // with kMekOk.
        if (dataType == kChannelSetup)
            answer = StreamKeyFor(input, inputLength);
        else if (dataType == kEcho && inputLength != 0)
            answer.assign(input, input + inputLength);
        return Answer(answer, replyLength, reply, overstate);
    });
}

// Any length but zero is accepted; the key need not be one that MEKSendRecv answered. The call is
// noted before the session is looked up, with the full length even when the noted bytes are cut.
extern "C" MekStatus MEK_API MEKSetStreamKey(uint32_t session, uint32_t keyLength, const uint8_t* key) {
    if (keyLength == 0 || key == nullptr) return kInvalidArgument;
    return WithDevice([&](Device& device) {
        ZorSimDisplayView& counts = device.counts;
        ++counts.streamKeyCalls;
        counts.lastStreamKeyLength = keyLength;
        for (uint32_t i = 0; i < sizeof counts.lastStreamKey; ++i) counts.lastStreamKey[i] = i < keyLength ? key[i] : 0;
        const auto found = device.sessions.find(session);
        if (found == device.sessions.end()) return kUnknownSession;
        // Replaces the session's earlier key, so the next frame must be masked with this one from
        // its first byte.
        found->second.streamKey.assign(key, key + keyLength);
        return kMekOk;
    });
}

extern "C" MekStatus MEK_API MEKSubmitFrame(uint32_t session, uint32_t imageId, const uint16_t* position,
                                            uint32_t frameLength, const uint8_t* frame) {
    if (position == nullptr || (frameLength != 0 && frame == nullptr)) return kInvalidArgument;
    HWND window = nullptr;
    ShownImage drawn;
    const MekStatus status = WithDevice([&](Device& device) {
        ZorSimDisplayView& counts = device.counts;
        ++counts.frameCalls;
        counts.lastFrameLength = frameLength;
        counts.lastFramePosition[0] = position[0];
        counts.lastFramePosition[1] = position[1];
        const auto found = device.sessions.find(session);
        if (found == device.sessions.end()) return kUnknownSession;
        Session& shown = found->second;
        if (shown.streamKey.empty()) return kNoStreamKey;
        RemoteFrame decoded;
        if (!DecodeRemoteFrame(frame, frameLength, shown.streamKey, decoded)) return kMalformedFrame;
        if (shown.image) EraseImage(shown.window, shown.image->area);
        shown.image = ImageOf(imageId, position, std::move(decoded));
        window = shown.window;
        drawn = *shown.image;
        return kMekOk;
    });
    if (status != kMekOk) return status;
    if (!IsWindow(window) || !DrawImage(window, drawn)) return kWindowGone;
    WithDevice([](Device& device) { return ++device.counts.draws; });
    return kMekOk;
}
