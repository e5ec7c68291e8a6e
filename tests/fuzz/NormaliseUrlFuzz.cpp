// NormaliseUrl on any text: never grows it, keeps everything before its
// first colon, and changes nothing in a text without one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "control/NormaliseUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string text = input;
    OrvexWebAPI::NormaliseUrl(text);
    if (text.size() > input.size()) std::abort();
    const std::string::size_type colon = input.find(':');
    if (colon == std::string::npos) {
        if (text != input) std::abort();
        return 0;
    }
    if (text.compare(0, colon, input, 0, colon) != 0) std::abort();
    // The scheme mark and the first colon are gone; a text that had the mark
    // loses two characters, and its path with it.
    const std::string::size_type mark = input.find("://");
    if (mark != std::string::npos && text.size() + 2 > input.size()) std::abort();
    return 0;
}
