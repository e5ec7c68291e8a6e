/*
 * Converts between bytes and base64 text with the libb64 codec. Encoding sizes its buffer with
 * Base64EncodedCapacity first, because the codec writes without knowing where the buffer ends;
 * decoding filters the text before the codec sees it. Each call has a codec state of its own, so
 * calls share nothing.
 */
#include "script/Base64.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>

extern "C" {
#include <b64/cdecode.h>
#include <b64/cencode.h>
}

namespace OrvexWebAPI {

namespace {
constexpr size_t kCharsPerLine = 72;

bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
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
    if (text == nullptr) return {};
    // The codec's alphabet test reads one past its table for '{' and takes
    // what lies there as a digit, so it is handed alphabet characters only.
    std::string code;
    code.reserve(length);
    // Line breaks, "=" and foreign characters are skipped, not refused: "QU=JD" decodes like
    // "QUJD", to "ABC".
    std::copy_if(text, text + length, std::back_inserter(code), InAlphabet);
    if (code.empty()) return {};
    if (code.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("Text too long for base64");
    // More than enough, as 4 characters give 3 bytes; the resize below cuts the rest.
    std::vector<uint8_t> bytes(code.size());
    base64_decodestate state;
    base64_init_decodestate(&state);
    const int count =
        base64_decode_block(code.data(), static_cast<int>(code.size()), reinterpret_cast<char*>(bytes.data()), &state);
    bytes.resize(static_cast<size_t>(count));
    return bytes;
}

}  // namespace OrvexWebAPI
