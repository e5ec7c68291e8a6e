/*
 * Packs the identifier, setup message and token of a remote session into one byte frame, and takes
 * such a frame apart again. The setup message carries no length of its own, so the splitter has to
 * be told it. Both directions use the same big-endian 16-bit lengths, and split parts point into
 * the caller's frame, which must outlive them.
 */
#include "display/ChannelSetupFrame.h"

namespace OrvexWebAPI {

namespace {

void Append(std::vector<uint8_t>& frame, const ByteRange& bytes) {
    if (bytes.size != 0) frame.insert(frame.end(), bytes.data, bytes.data + bytes.size);
}

void AppendLength(std::vector<uint8_t>& frame, size_t length) {
    // High byte first: 300 becomes 0x01 0x2C. Higher bits would be lost, so the limit check comes
    // before this.
    frame.push_back(static_cast<uint8_t>(length >> 8));
    frame.push_back(static_cast<uint8_t>(length));
}

size_t LengthAt(const uint8_t* bytes) { return static_cast<size_t>(bytes[0]) << 8 | bytes[1]; }

}  // namespace

bool BuildChannelSetupFrame(const ChannelSetupParts& parts, std::vector<uint8_t>& frame) {
    frame.clear();
    if (parts.identifier.size > kChannelFieldLimit || parts.token.size > kChannelFieldLimit) return false;
    frame.reserve(parts.identifier.size + parts.setup.size + parts.token.size + 4);
    AppendLength(frame, parts.identifier.size);
    Append(frame, parts.identifier);
    Append(frame, parts.setup);
    AppendLength(frame, parts.token.size);
    Append(frame, parts.token);
    return true;
}

bool SplitChannelSetupFrame(const uint8_t* frame, size_t length, size_t setupLength, ChannelSetupParts& parts) {
    if (frame == nullptr || length < 4) return false;
    const size_t identifier = LengthAt(frame);
    // Each subtraction follows the check that keeps it from wrapping below zero. With length 10,
    // identifier 2 and setup 3, exactly 1 byte is left for the token.
    if (identifier > length - 4 || setupLength > length - 4 - identifier) return false;
    const uint8_t* tokenLength = frame + 2 + identifier + setupLength;
    const size_t token = LengthAt(tokenLength);
    if (token != length - 4 - identifier - setupLength) return false;
    parts.identifier = {frame + 2, identifier};
    parts.setup = {frame + 2 + identifier, setupLength};
    parts.token = {tokenLength + 2, token};
    return true;
}

}  // namespace OrvexWebAPI
