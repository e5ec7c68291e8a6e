#include "ShortenedText.h"

#include "FrameLimits.h"

namespace {

// The longest character in UTF-8 has three bytes after its first.
constexpr int kMaxContinuationBytes = 3;

bool ContinuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string Shortened(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t cut = limit;
    // If text[cut] is a continuation byte, cutting there would split a character; stepping back
    // reaches its lead byte, which is dropped too.
    for (int i = 0; i < kMaxContinuationBytes && cut > 0 && ContinuesCharacter(text[cut]); ++i) --cut;
    return text.substr(0, cut) + "\xE2\x80\xA6 (" + std::to_string(text.size()) + " bytes in all)";
}

std::string EchoedName(const std::string& name) { return Shortened(name, kMaxEchoedName); }
