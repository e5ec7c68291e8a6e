// Any last-update text, handed over in pieces of any size, reads as the time
// that formatted stream input reads from it, 0 where the stream fails; and
// once the reader wants no more, no further text changes the time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>

#include "platform/UpdateTime.h"

namespace {

int64_t StreamTime(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    int64_t value = 0;
    if (!(in >> value)) return 0;
    return value;
}

}  // namespace

// The first byte gives the size of the pieces; the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = data[0] % 16 + 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    OrvexWebAPI::UpdateTimeReader reader;
    size_t taken = 0;
    while (taken < text.size()) {
        const size_t length = std::min(piece, text.size() - taken);
        const bool more = reader.Take(text.data() + taken, length);
        taken += length;
        if (!more) break;
    }
    if (reader.Time() != StreamTime(text)) std::abort();
    return 0;
}
