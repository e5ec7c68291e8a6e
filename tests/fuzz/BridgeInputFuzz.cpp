// Bytes as the browser might send them, cut into pieces at the places the
// first byte chooses: the decoder hands back the same frames whatever the
// pieces, every frame parses into a request or a refusal without throwing,
// and the address rule, the page's origin and the text conversion take
// whatever a message holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "FrameDecoder.h"
#include "Messages.h"
#include "PageOrigin.h"
#include "SecureContext.h"
#include "Utf16Text.h"

namespace {

constexpr std::uint32_t kLimit = 64;

std::vector<InputEvent> Decode(const std::string& input, size_t piece) {
    FrameDecoder decoder(kLimit);
    std::vector<InputEvent> events;
    for (size_t at = 0; at < input.size(); at += piece)
        decoder.Feed(input.data() + at, std::min(piece, input.size() - at), events);
    decoder.Finish(events);
    return events;
}

void Check(const std::string& frame) {
    const Request request = ParseRequest(frame);
    if (const auto* open = std::get_if<OpenRequest>(&request)) {
        IsSecureContextUrl(open->url);
        PageOrigin(open->url);
    }
    const std::u16string wide = Utf8ToUtf16(frame);
    const std::string back = Utf16ToUtf8(wide.data(), wide.size());
    if (Utf8ToUtf16(back) != wide) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = data[0] % 7 + 1;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<InputEvent> whole = Decode(input, input.size() + 1);
    const std::vector<InputEvent> pieces = Decode(input, piece);
    if (whole.size() != pieces.size()) std::abort();
    for (size_t i = 0; i < whole.size(); ++i) {
        if (whole[i].kind != pieces[i].kind || whole[i].bytes != pieces[i].bytes || whole[i].length != pieces[i].length)
            std::abort();
        if (whole[i].kind == InputEvent::Frame && whole[i].bytes.size() > kLimit) std::abort();
        if (whole[i].kind == InputEvent::Frame) Check(whole[i].bytes);
    }
    return 0;
}
