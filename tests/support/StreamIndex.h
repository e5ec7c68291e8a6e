#pragma once
// A name read as a signed 32-bit integer by formatted stream input in the
// classic locale: the reading that ToIndex answers like, done by the stream.
#include <cstdint>
#include <locale>
#include <optional>
#include <sstream>
#include <string>

namespace ZorTest {

inline std::optional<int32_t> StreamIndex(const std::string& name) {
    std::istringstream in(name);
    in.imbue(std::locale::classic());
    int32_t value = 0;
    if (!(in >> value)) return std::nullopt;
    return value;
}

}  // namespace ZorTest
