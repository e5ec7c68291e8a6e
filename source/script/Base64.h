#pragma once
// Binary data crosses the scripting interface as base64 text: a line feed
// after every 72 characters and one at the end; decoding skips every
// character outside the alphabet (line feeds, "=", blanks).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OrvexWebAPI {

// 4 characters per started group of 3 bytes, one line feed per 72
// characters, the final line feed and a terminating NUL; std::length_error
// when that does not fit in size_t.
size_t Base64EncodedCapacity(size_t byteCount);

std::string EncodeBase64(const uint8_t* data, size_t length);
std::vector<uint8_t> DecodeBase64(const char* text, size_t length);
// The same bytes written over the text's own first bytes (decoding never
// writes ahead of what it has read), so a payload needs no second buffer.
// Answers their count; what follows them in the text is left undefined.
size_t DecodeBase64InPlace(char* text, size_t length);

}  // namespace OrvexWebAPI
