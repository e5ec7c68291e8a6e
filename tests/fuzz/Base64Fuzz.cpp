// Decodes arbitrary text, and round-trips arbitrary bytes through the codec
// with noise from outside the alphabet mixed into the text.

#include "script/Base64.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using OrvexWebAPI::Base64EncodedCapacity;
using OrvexWebAPI::DecodeBase64;
using OrvexWebAPI::DecodeBase64InPlace;
using OrvexWebAPI::EncodeBase64;

void Check(bool condition) {
    // Aborting makes the fuzzer record the input, and unlike assert it also works in builds that
    // define NDEBUG.
    if (!condition) std::abort();
}

bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

void CheckDecodingOfArbitraryText(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    size_t digits = 0;
    std::string alphabetOnly;
    for (size_t i = 0; i < size; ++i) {
        if (!InAlphabet(text[i])) continue;
        ++digits;
        alphabetOnly.push_back(text[i]);
    }
    const std::vector<uint8_t> decoded = DecodeBase64(text, size);
    Check(decoded.size() == digits * 3 / 4);
    Check(decoded == DecodeBase64(alphabetOnly.data(), alphabetOnly.size()));
    std::string inPlace(text, size);
    const size_t count = DecodeBase64InPlace(inPlace.empty() ? nullptr : &inPlace[0], inPlace.size());
    Check(std::vector<uint8_t>(inPlace.begin(), inPlace.begin() + count) == decoded);
}

void CheckEncodedLayout(const std::string& text, size_t size) {
    // The capacity also counts the terminating NUL, which the string's size leaves out.
    Check(text.size() + 1 <= Base64EncodedCapacity(size));
    // Holds for empty input too, whose text still has the final line feed.
    Check(!text.empty() && text.back() == '\n');
    size_t lineLength = 0;
    size_t digits = 0;
    for (char c : text) {
        if (c == '\n') {
            lineLength = 0;
            continue;
        }
        Check(InAlphabet(c) || c == '=');
        ++digits;
        Check(++lineLength <= 72);
    }
    // Padding counts as digits here, so 4 bytes must give (4 + 2) / 3 * 4 = 8 characters.
    Check(digits == (size + 2) / 3 * 4);
}

// Every input byte that falls outside the alphabet is put into the text
// after the digit of the same position.
std::string WithNoise(const std::string& text, const uint8_t* data, size_t size) {
    std::string noisy;
    for (size_t i = 0; i < text.size(); ++i) {
        noisy.push_back(text[i]);
        const char c = i < size ? static_cast<char>(data[i]) : '\0';
        // A "=" from the input counts as noise as well, so padding characters turn up in mid-text
        // and decoding must go on past them. The text is at least as long as the data, so no noise
        // byte is left out.
        if (i < size && !InAlphabet(c)) noisy.push_back(c);
    }
    return noisy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckDecodingOfArbitraryText(data, size);

    const std::string text = EncodeBase64(data, size);
    CheckEncodedLayout(text, size);
    const std::vector<uint8_t> original(data, data + size);
    Check(DecodeBase64(text.data(), text.size()) == original);
    const std::string noisy = WithNoise(text, data, size);
    Check(DecodeBase64(noisy.data(), noisy.size()) == original);
    return 0;
}
