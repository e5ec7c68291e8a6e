#pragma once
// A read-only view of bytes that someone else owns.

#include <cstddef>
#include <cstdint>
#include <vector>

struct ByteView {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

inline ByteView View(const std::vector<uint8_t>& bytes) { return ByteView{bytes.data(), bytes.size()}; }
