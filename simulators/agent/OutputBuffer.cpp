/*
 * Decides whether a result fits the caller's buffer and copies it only if it does.
 */
#include "OutputBuffer.h"

#include <cstring>

TavStatus CheckRoom(const uint16_t* len, const uint8_t* out, size_t size) {
    if (len == nullptr || size > UINT16_MAX) {
        return ZorSim::kStatusInvalidArgument;
    }
    // Capacity is tested before the pointer, so a null buffer with capacity 0 serves as a size
    // query: for 6 bytes the answer is too small and *len becomes 6.
    if (*len < size) {
        return kTavBufferTooSmall;
    }
    return out == nullptr && size > 0 ? ZorSim::kStatusInvalidArgument : kTavOk;
}

TavStatus CopyOut(ExportCall& call, const char* key, const std::vector<uint8_t>& bytes, uint16_t* len, uint8_t* out) {
    const TavStatus status = CheckRoom(len, out, bytes.size());
    if (status == kTavOk && !bytes.empty()) {
        std::memcpy(out, bytes.data(), bytes.size());
    }
    if (status == kTavOk || status == kTavBufferTooSmall) {
        *len = static_cast<uint16_t>(bytes.size());
        call.Output(key, *len);
    }
    return status;
}
