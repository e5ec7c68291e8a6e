#include "script/Base64.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

extern "C" {
#include <b64/cdecode.h>
#include <b64/cencode.h>
}

namespace OrvexWebAPI {

namespace {
constexpr size_t kCharsPerLine = 72;

// The codec skips every character outside its alphabet but one: for '{' its
// alphabet test reads one past its table and takes what lies there as a
// digit. So it is handed the text in parts between the braces, one after the
// other with one state, as its streaming decoder takes a text in parts.
// Out may be the text itself: the codec writes no further than the character
// it has just read, except that each call first stores the state's byte at
// out, before reading; so the text's very first character is read on the side.
size_t DecodeBetweenBraces(const char* text, size_t length, char* out) {
    constexpr size_t kMostPerCall = static_cast<size_t>(std::numeric_limits<int>::max());
    base64_decodestate state;
    base64_init_decodestate(&state);
    size_t written = 0;
    size_t at = 0;
    if (length > 0 && text[0] != '{') {
        const char first = text[0];
        char partial = 0;
        base64_decode_block(&first, 1, &partial, &state);
        at = 1;
    }
    const char* const last = text + length;
    while (at < length) {
        const char* start = text + at;
        const void* brace = std::memchr(start, '{', length - at);
        const char* end = brace != nullptr ? static_cast<const char*>(brace) : last;
        for (const char* part = start; part != end;) {
            const size_t count = std::min(static_cast<size_t>(end - part), kMostPerCall);
            written += static_cast<size_t>(base64_decode_block(part, static_cast<int>(count), out + written, &state));
            part += count;
        }
        at = static_cast<size_t>(end - text) + (end != last ? 1 : 0);
    }
    return written;
}
}  // namespace

size_t Base64EncodedCapacity(size_t byteCount) {
    const size_t groups = byteCount / 3 + (byteCount % 3 != 0 ? 1 : 0);
    // Dividing by 5 covers the 4 characters of a group and its share of line breaks, so the sum
    // below cannot wrap.
    if (groups > (std::numeric_limits<size_t>::max() - 2) / 5) throw std::length_error("Data too long for base64");
    const size_t chars = groups * 4;
    // For 54 bytes: 18 groups, 72 characters, one line break and 2 more, 75 in all.
    return chars + chars / kCharsPerLine + 2;
}

std::string EncodeBase64(const uint8_t* data, size_t length) {
    // Output grows by about 1.35 times, so half of INT_MAX keeps the written count within int.
    if (length > static_cast<size_t>(std::numeric_limits<int>::max()) / 2)
        throw std::length_error("Data too long for base64");
    std::vector<char> buffer(Base64EncodedCapacity(length));
    base64_encodestate state;
    base64_init_encodestate(&state);
    int written =
        base64_encode_block(reinterpret_cast<const char*>(data), static_cast<int>(length), buffer.data(), &state);
    written += base64_encode_blockend(buffer.data() + written, &state);
    return std::string(buffer.data(), static_cast<size_t>(written));
}

std::vector<uint8_t> DecodeBase64(const char* text, size_t length) {
    if (text == nullptr || length == 0) return {};
    std::vector<uint8_t> bytes(length);
    bytes.resize(DecodeBetweenBraces(text, length, reinterpret_cast<char*>(bytes.data())));
    return bytes;
}

size_t DecodeBase64InPlace(char* text, size_t length) {
    if (text == nullptr) return 0;
    return DecodeBetweenBraces(text, length, text);
}

}  // namespace OrvexWebAPI
