/*
 * Sizes the buffers an agent call fills, decodes its base64 input and turns status and bytes into
 * result properties. The capacity fixed at construction is kept apart from the length the agent
 * overwrites, so encoding is bounded by the smaller of the two. WriteOutput reads that length and
 * so belongs after the agent call.
 */
#include "agent/AgentBuffers.h"

#include <algorithm>
#include <new>

#include "control/PluginRetCode.h"
#include "script/Base64.h"

namespace OrvexWebAPI {

namespace {
uint16_t CapacityFor(int32_t expectedLength) {
    if (expectedLength < 0) throw std::bad_alloc();
    // Keeps the low 16 bits: 65537 gives a capacity of 1, and 65536 gives 0.
    return static_cast<uint16_t>(expectedLength);
}
}  // namespace

OutputBuffer::OutputBuffer(int32_t expectedLength)
    : size_(CapacityFor(expectedLength)), bytes_(std::make_unique<uint8_t[]>(size_)), length_(size_) {}

// An agent that reports more than it was given must not make us read past the buffer.
uint16_t OutputBuffer::Written() const { return std::min(length_, size_); }

std::string OutputBuffer::Encoded() const { return EncodeBase64(bytes_.get(), Written()); }

InputBytes::InputBytes(const char* base64Text, size_t textLength) {
    if (base64Text != nullptr && textLength > 0) bytes_ = DecodeBase64(base64Text, textLength);
}

const uint8_t* InputBytes::data() const {
    static const uint8_t kNoBytes = 0;
    return bytes_.empty() ? &kNoBytes : bytes_.data();
}

void WriteStatus(JSObject& result, TavStatus status) { result.Property(kFnRetCode) = JSObject(status); }

void WriteOutput(JSObject& result, TavStatus status, const OutputBuffer& out, const OutputKeys& keys) {
    WriteStatus(result, status);
    if (status == kTavBufferTooSmall) {
        // The raw length, not Written(): with a capacity of 16 and 40 bytes needed, script must
        // see 40.
        result.Property(keys.lengthKey) = JSObject(static_cast<int32_t>(out.Length()));
    } else if (status == kTavOk && out.Length() > 0) {
        result.Property(keys.dataKey) = JSObject(out.Encoded());
    }
}

}  // namespace OrvexWebAPI
