// The wrappers of a remote display session: its opening sequence and the
// frames a server streams into it.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "agent/TokenFiles.h"
#include "control/PluginRetCode.h"
#include "display/ChannelSetupFrame.h"
#include "display/DisplayCallFrame.h"
#include "display/ParsePair.h"
#include "script/Base64.h"

namespace OrvexWebAPI {

namespace {

constexpr uint32_t kChannelSetupDataType = 250;
constexpr uint32_t kChannelSetupCommand = 1;
// Both the size of the stack buffer for the channel reply and the longest stream key that is
// accepted from it.
constexpr uint32_t kChannelReplyCapacity = 32;

// These lines go to the debug output whatever the log setting, unprefixed.
void DebugLine(const char* text) { OutputDebugStringA(text); }

// An absent or zero-length text decodes to no bytes rather than failing, so optional request
// fields need no check by the caller.
std::vector<uint8_t> Decoded(const char* text, size_t length) {
    if (text == nullptr || length == 0) return {};
    return DecodeBase64(text, length);
}

// Borrows the vector's storage: the vector must outlive the range and keep its size. An empty
// vector may give a null pointer, which ByteRange allows for size 0.
ByteRange RangeOf(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

// Script's token text, else the named token file of the page's origin (a
// missing one throws 20, so the channel is never opened without the token
// the page meant), else none.
std::vector<uint8_t> TokenFor(const RemoteSessionRequest& request) {
    // Text of length 0 counts as absent, so the file name still gets its turn.
    if (request.token != nullptr && request.tokenLength > 0) return Decoded(request.token, request.tokenLength);
    if (request.tokenFileName == nullptr) return {};
    std::unique_ptr<uint8_t[]> bytes;
    const uint32_t size = LoadTokenFile(request.origin, request.tokenFileName, bytes);
    return std::vector<uint8_t>(bytes.get(), bytes.get() + size);
}

std::vector<uint8_t> ChannelSetupFrameOf(const RemoteSessionRequest& request) {
    // The three vectors stay named locals because the ranges below point into them until the frame
    // is built.
    const std::vector<uint8_t> identifier = Decoded(request.identifier, request.identifierLength);
    const std::vector<uint8_t> setup = Decoded(request.setup, request.setupLength);
    const std::vector<uint8_t> token = TokenFor(request);
    std::vector<uint8_t> frame;
    // With a 2-byte identifier, 3 bytes of setup and a 4-byte token the frame is 2+2+3+2+4 = 13
    // bytes. An identifier or token above 65535 bytes ends here; RunCall turns the throw into
    // "pluginRetCode" 12, and "fnRetCode" stays 34 because the library has not been called yet.
    if (!BuildChannelSetupFrame({RangeOf(identifier), RangeOf(setup), RangeOf(token)}, frame))
        throw ZOR::CPluginException(RetCode::InvalidArgument);
    return frame;
}

bool EntryPointsFound(const DisplayEntryPoints& points) {
    const struct {
        bool found;
        const char* line;
    } checks[] = {
        {points.MEKSendRecv != nullptr, "plugin mekSendRecv function not found"},
        {points.MEKSetStreamKey != nullptr, "plugin mekSetStreamKey function not found"},
        {points.MEKSubmitFrame != nullptr, "plugin mekSubmitFrame function not found"},
        {points.MEKRepaintImage != nullptr, "plugin mekRepaintImage function not found"},
    };
    bool all = true;
    // No early exit, so every missing entry point gets its own debug line.
    for (const auto& check : checks) {
        if (!check.found) DebugLine(check.line);
        all = all && check.found;
    }
    return all;
}

}  // namespace

bool CZORPluginMEK::SubmitFrame(uint32_t session, uint32_t imageId, const char* position, std::string frame,
                                JSObject& result) {
    return RunCall(
        entry_points_.MEKSubmitFrame, result,
        [&](MEKSubmitFrameFn submit) -> std::optional<MekStatus> {
            if (frame.empty()) return std::nullopt;
            // Decoding overwrites the string's own bytes, which is why the frame is taken by
            // value. The string is not shortened: 8 characters without padding give 6 bytes while
            // frame.size() remains 8, so only the returned size may go to the library.
            const size_t size = DecodeBase64InPlace(&frame[0], frame.size());
            Pair16 at;
            if (!ParsePair(position, at)) return std::nullopt;
            const uint16_t point[] = {at.first, at.second};
            return submit(session, imageId, point, static_cast<uint32_t>(size),
                          reinterpret_cast<const uint8_t*>(frame.data()));
        },
        [&](MekStatus status) {
            // A failed submit leaves the flag as it was, so an image that was already active stays
            // so.
            if (status == kMekOk) image_active_ = 1;
        });
}

bool CZORPluginMEK::zorMEKRemoteMekSession(const RemoteSessionRequest& request, uint32_t& width, uint32_t& height,
                                           JSObject& result) {
    const bool found = EntryPointsFound(entry_points_);
    // One missing entry point passes null for all, so Admit refuses the call and the sequence can
    // use its four pointers unchecked.
    return RunCall(found ? entry_points_.MEKSendRecv : nullptr, result,
                   [&](MEKSendRecvFn sendRecv) -> std::optional<MekStatus> {
                       // RunCall's catch-all would report exhausted memory as 13; translating it
                       // here makes it 14. A status already written by a finished step is kept.
                       try {
                           return RunRemoteSequence(request, sendRecv, width, height, result);
                       } catch (const std::bad_alloc&) {
                           throw ZOR::CPluginException(RetCode::OutOfMemory);
                       }
                   });
}

std::optional<MekStatus> CZORPluginMEK::RunRemoteSequence(const RemoteSessionRequest& request, MEKSendRecvFn sendRecv,
                                                          uint32_t& width, uint32_t& height, JSObject& result) {
    // The frame and the channel message are prepared before the first library call, so a failure
    // in either leaves no channel half opened.
    const std::vector<uint8_t> frame = Decoded(request.frame, request.frameLength);
    const std::vector<uint8_t> channel = ChannelSetupFrameOf(request);

    DebugLine("CZORPluginMEK::zorMEKRemoteMekSession calling MEKSendRecv");
    uint8_t reply[kChannelReplyCapacity] = {};
    // Capacity on entry, the reply's length on return.
    uint32_t replyLength = kChannelReplyCapacity;
    MekStatus status =
        sendRecv(request.initHandle, request.session, kChannelSetupDataType, static_cast<uint32_t>(channel.size()),
                 channel.data(), &replyLength, reply, kChannelSetupCommand);
    // Written at once, so that a later step that throws still leaves this status in the result.
    // RunCall writes the returned status again at the end.
    DisplayFrame::WriteStatus(result, status);
    if (status != kMekOk) return status;
    // No key, or one beyond the reply buffer: the stream cannot be read.
    if (replyLength == 0 || replyLength > kChannelReplyCapacity) return DisplayFrame::kNoCallStatus;

    DebugLine(
        "CZORPluginMEK::zorMEKRemoteMekSession, ChannelSetupRespBuf && (ChannelSetupRespBufLen > 0) calling "
        "MEKSetStreamKey");
    // The length is between 1 and 32 here, so the library reads only within the reply buffer.
    status = entry_points_.MEKSetStreamKey(request.session, replyLength, reply);
    DisplayFrame::WriteStatus(result, status);
    if (status != kMekOk) return status;

    Pair16 position;
    // The channel is open and the key installed by now; the 34 returned here replaces the 0 that
    // the previous step wrote.
    if (!ParsePair(request.framePosition, position)) return DisplayFrame::kNoCallStatus;
    DebugLine("CZORPluginMEK::zorMEKRemoteMekSession, calling MEKSubmitFrame");
    const uint16_t point[] = {position.first, position.second};
    status = entry_points_.MEKSubmitFrame(request.session, request.imageId, point, static_cast<uint32_t>(frame.size()),
                                          frame.data());
    DisplayFrame::WriteStatus(result, status);
    if (status != kMekOk) return status;

    DebugLine("CZORPluginMEK::zorMEKRemoteMekSession, calling MEKRepaintImage");
    // Set before the repaint, because the frame has already been accepted: a failing repaint still
    // leaves the image active.
    image_active_ = 1;
    status = entry_points_.MEKRepaintImage(request.session, request.imageId);
    if (status != kMekOk) return status;

    Pair16 size;
    // Zeroed first, so a size text that does not parse hands out 0 by 0 and still keeps status 0.
    // "{640,480}" gives 640 and 480. The earlier returns leave the caller's values untouched.
    width = 0;
    height = 0;
    if (ParsePair(request.imageSize, size)) {
        width = size.first;
        height = size.second;
    }
    return status;
}

}  // namespace OrvexWebAPI
