// Any text read as an array element's index answers what formatted stream
// input answers: the same number, or a failure when the stream fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "script/JSObject.h"
#include "../support/StreamIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> expected = ZorTest::StreamIndex(name);
    try {
        const int32_t index = OrvexWebAPI::ToIndex(name);
        if (!expected || *expected != index) std::abort();
    } catch (const std::runtime_error& e) {
        if (expected || std::string(e.what()) != "String not an integer") std::abort();
    }
    return 0;
}
