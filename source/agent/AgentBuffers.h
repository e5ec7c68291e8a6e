#pragma once
// The buffers an agent operation hands to the library, and how their content
// reaches the result: output bytes as base64 under the operation's data key,
// or the length the agent asks for under its length key.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "agent/AgentLibrary.h"
#include "script/JSObject.h"

namespace OrvexWebAPI {

// Output buffer for the expected length script gave. The agent is told the
// length's low 16 bits and the buffer holds exactly that, since the agent can
// never write more. A negative length is refused as memory that cannot be had
// (std::bad_alloc) without allocating, as it always answered.
class OutputBuffer {
public:
    explicit OutputBuffer(int32_t expectedLength);

    // The in/out length passed with the buffer.
    uint16_t* length() { return &length_; }
    uint8_t* data() { return bytes_.get(); }
    uint16_t Length() const { return length_; }
    // How many of the bytes the agent reported written the buffer holds.
    uint16_t Written() const;
    // Those bytes as base64 text.
    std::string Encoded() const;

private:
    uint16_t size_;
    std::unique_ptr<uint8_t[]> bytes_;
    uint16_t length_;
};

// Base64 text from script with its length in bytes; text is null when absent.
struct Base64Text {
    const char* text = nullptr;
    size_t length = 0;
};

// Input bytes decoded from script's base64 text; absent or empty text gives
// no bytes. data() is never null, so the agent always gets a buffer.
class InputBytes {
public:
    InputBytes(const char* base64Text, size_t textLength);
    explicit InputBytes(const Base64Text& base64) : InputBytes(base64.text, base64.length) {}

    const uint8_t* data() const;
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
};

// Result keys of one output buffer: its length on kTavBufferTooSmall, its
// data on kTavOk.
struct OutputKeys {
    const char* lengthKey;
    const char* dataKey;
};
inline constexpr OutputKeys kDataKeys{"requiredDataLen", "b64Data"};
inline constexpr OutputKeys kEncTokenKeys{"requiredEncTokenLen", "b64EncToken"};

// Writes "fnRetCode" and, by the status, the length or the data of out.
void WriteOutput(JSObject& result, TavStatus status, const OutputBuffer& out, const OutputKeys& keys);
// Writes "fnRetCode" for an export without output buffer.
void WriteStatus(JSObject& result, TavStatus status);

}  // namespace OrvexWebAPI
