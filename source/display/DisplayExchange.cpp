// The wrappers that bring data back from the library: the response to the
// input entered on an image, and a raw message exchange.
#include <stdexcept>
#include <vector>

#include "control/PluginRetCode.h"
#include "display/DisplayCallFrame.h"
#include "script/Base64.h"

namespace OrvexWebAPI {

namespace {

// A library that reports more than it was given room for has not written
// those bytes: nothing of the reply is taken.
void CheckWithin(uint32_t reported, size_t capacity) {
    // RunCall catches this and sets "pluginRetCode" to 13; a status already written stays.
    if (reported > capacity) throw std::length_error("Display library reported more than its buffer");
}

std::vector<uint8_t> DecodedInput(const char* text, size_t length) {
    if (text == nullptr || length == 0) return {};
    return DecodeBase64(text, length);
}

}  // namespace

bool CZORPluginMEK::SubmitInputAndGetResponse(uint32_t session, uint32_t imageId, JSObject& result) {
    return RunCall(entry_points_.MEKSubmitInputAndGetResponse, result, [&](MEKSubmitInputAndGetResponseFn submit) {
        uint32_t length = 0;
        // Without a buffer the library only sets the length needed, which sizes the buffer for the
        // second call.
        MekStatus status = submit(session, imageId, &length, nullptr);
        // Written before the response is fetched, so the page finds an empty text when there is no
        // response or the second call fails.
        result.Property("ClientInput") = JSObject(std::string());
        DisplayFrame::WriteStatus(result, status);
        if (length == 0) return std::optional(status);
        std::vector<uint8_t> response(length);
        // The length goes in as the buffer's capacity and comes back as the bytes written, so it
        // may now differ from the size asked for.
        status = submit(session, imageId, &length, response.data());
        DisplayFrame::WriteStatus(result, status);
        if (status == kMekOk && length != 0) {
            CheckWithin(length, response.size());
            result.Property("ClientInput") = JSObject(EncodeBase64(response.data(), length));
        }
        return std::optional(status);
    });
}

bool CZORPluginMEK::SendRecv(uint32_t initHandle, uint32_t session, uint32_t dataType, const char* input,
                             size_t inputLength, int32_t expectedLength, uint32_t commandId, JSObject& result) {
    return RunCall(entry_points_.MEKSendRecv, result, [&](MEKSendRecvFn sendRecv) -> std::optional<MekStatus> {
        // Checked before the reply buffer is sized: a negative length cast to size_t would ask for
        // a huge allocation. RunCall puts the exception's code in place of the 0 that Admit wrote,
        // and "fnRetCode" keeps its preset 34.
        if (expectedLength < 0 || expectedLength > kSendRecvReplyLimit)
            throw ZOR::CPluginException(RetCode::InvalidArgument);
        if (inputLength != 0 && input == nullptr) return std::nullopt;
        const std::vector<uint8_t> bytes = DecodedInput(input, inputLength);
        std::vector<uint8_t> reply(static_cast<size_t>(expectedLength));
        uint32_t replyLength = static_cast<uint32_t>(expectedLength);
        const MekStatus status =
            sendRecv(initHandle, session, dataType, static_cast<uint32_t>(bytes.size()),
                     bytes.empty() ? nullptr : bytes.data(), &replyLength, reply.data(), commandId);
        // Written ahead of the length check, so the library's status survives when that check
        // throws.
        DisplayFrame::WriteStatus(result, status);
        if (status == kMekOk && replyLength > 0) {
            CheckWithin(replyLength, reply.size());
            result.Property("b64MekData") = JSObject(EncodeBase64(reply.data(), replyLength));
            // A reply of 16 bytes gives 35. At kSendRecvReplyLimit the sum is 2 * 1073741822 + 3 =
            // 2147483647, the largest int32_t.
            result.Property("Length") = JSObject(static_cast<int32_t>(2 * replyLength + 3));
        }
        return status;
    });
}

}  // namespace OrvexWebAPI
