#include "LogoBitmap.h"

#include <algorithm>
#include <utility>

namespace ZorSimDisplay {

namespace {
BITMAPINFO InfoOf(uint16_t width, uint16_t height) {
    BITMAPINFO info{};
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -static_cast<LONG>(height);  // rows from the top
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    return info;
}
}  // namespace

// Pixels the bytes do not cover stay black: the bitmap always holds what its header says.
LogoBitmap::LogoBitmap(const std::vector<uint8_t>& rgb, uint16_t width, uint16_t height)
    : info_(InfoOf(width, height)), pixels_(size_t{width} * height) {
    const size_t given = std::min(pixels_.size(), rgb.size() / 3);
    for (size_t p = 0; p < given; ++p)
        pixels_[p] = uint32_t{rgb[3 * p]} << 16 | uint32_t{rgb[3 * p + 1]} << 8 | rgb[3 * p + 2];
}

LogoBitmap::LogoBitmap(std::vector<uint32_t> pixels, uint16_t width, uint16_t height)
    : info_(InfoOf(width, height)), pixels_(std::move(pixels)) {
    pixels_.resize(size_t{width} * height);
}

void LogoBitmap::Draw(HDC dc, int32_t x, int32_t y) const {
    const LONG height = -info_.bmiHeader.biHeight;
    SetDIBitsToDevice(dc, x, y, info_.bmiHeader.biWidth, height, 0, 0, 0, height, pixels_.data(), &info_,
                      DIB_RGB_COLORS);
}

}  // namespace ZorSimDisplay
