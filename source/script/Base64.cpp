#include "script/Base64.h"

#include <limits>
#include <stdexcept>

extern "C" {
#include <b64/cdecode.h>
#include <b64/cencode.h>
}

namespace OrvexWebAPI {

namespace {
constexpr size_t kCharsPerLine = 72;
}

size_t Base64EncodedCapacity(size_t byteCount) {
    const size_t chars = (byteCount + 2) / 3 * 4;
    return chars + chars / kCharsPerLine + 2;
}

std::string EncodeBase64(const uint8_t* data, size_t length) {
    if (length > static_cast<size_t>(std::numeric_limits<int>::max()) / 2)
        throw std::length_error("Data too long for base64");
    std::vector<char> buffer(Base64EncodedCapacity(length));
    base64_encodestate state;
    base64_init_encodestate(&state);
    int written = base64_encode_block(reinterpret_cast<const char*>(data), static_cast<int>(length), buffer.data(), &state);
    written += base64_encode_blockend(buffer.data() + written, &state);
    return std::string(buffer.data(), static_cast<size_t>(written));
}

std::vector<uint8_t> DecodeBase64(const char* text, size_t length) {
    if (text == nullptr || length == 0) return {};
    if (length > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("Text too long for base64");
    std::vector<uint8_t> bytes(length);
    base64_decodestate state;
    base64_init_decodestate(&state);
    const int count = base64_decode_block(text, static_cast<int>(length), reinterpret_cast<char*>(bytes.data()), &state);
    bytes.resize(static_cast<size_t>(count));
    return bytes;
}

}  // namespace OrvexWebAPI
