// The channel setup frame and the simulated device's frames on any bytes: a
// frame built from three parts splits back into them, a frame that splits
// builds back to itself, and a frame that decodes holds exactly its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "RemoteFrame.h"
#include "display/ChannelSetupFrame.h"

namespace {

using OrvexWebAPI::ChannelSetupParts;

bool Same(const OrvexWebAPI::ByteRange& a, const uint8_t* data, size_t size) {
    if (a.size != size) return false;
    for (size_t i = 0; i < size; ++i)
        if (a.data[i] != data[i]) return false;
    return true;
}

// The first two bytes choose the lengths, and the rest is cut into three parts. Each modulus is
// one more than the bytes still left, so a part may be empty or take everything, but never runs
// past the end. Twelve bytes starting with 14 and 9 give restSize 10, id 14 % 11 = 3, st 9 % 8 = 1
// and a token of 6.
void CheckBuilt(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const uint8_t* rest = data + 2;
    const size_t restSize = size - 2;
    const size_t id = data[0] % (restSize + 1);
    const size_t st = data[1] % (restSize - id + 1);
    const ChannelSetupParts parts = {{rest, id}, {rest + id, st}, {rest + id + st, restSize - id - st}};
    std::vector<uint8_t> frame;
    if (!OrvexWebAPI::BuildChannelSetupFrame(parts, frame)) std::abort();
    ChannelSetupParts split;
    if (!OrvexWebAPI::SplitChannelSetupFrame(frame.data(), frame.size(), st, split)) std::abort();
    if (!Same(split.identifier, rest, id) || !Same(split.setup, rest + id, st) ||
        !Same(split.token, rest + id + st, restSize - id - st))
        std::abort();
}

void CheckSplit(const uint8_t* data, size_t size) {
    if (size == 0) return;
    ChannelSetupParts parts;
    // The first byte serves as the setup length, 0 to 255, which may not fit the frame, so a
    // refusal is a valid outcome here.
    if (!OrvexWebAPI::SplitChannelSetupFrame(data + 1, size - 1, data[0], parts)) return;
    std::vector<uint8_t> frame;
    if (!OrvexWebAPI::BuildChannelSetupFrame(parts, frame)) std::abort();
    if (frame != std::vector<uint8_t>(data + 1, data + size)) std::abort();
}

void CheckFrame(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> key = ZorSimDisplay::StreamKeyFor(data, size);
    if (!key.empty() && key.size() != ZorSimDisplay::kStreamKeySize) std::abort();
    ZorSimDisplay::RemoteFrame frame;
    if (!ZorSimDisplay::DecodeRemoteFrame(data, size, {0x5A, 0x01}, frame)) return;
    // Widening before the multiplication keeps two 32-bit dimensions from wrapping to a small
    // product that happens to match.
    if (frame.pixels.size() != uint64_t{frame.width} * frame.height) std::abort();
    // Encoding with the same two bytes must reproduce the input, so no two inputs may decode to
    // the same frame.
    if (ZorSimDisplay::EncodeRemoteFrame(frame, {0x5A, 0x01}) != std::vector<uint8_t>(data, data + size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckBuilt(data, size);
    CheckSplit(data, size);
    CheckFrame(data, size);
    return 0;
}
