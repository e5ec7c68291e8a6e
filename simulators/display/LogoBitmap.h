#pragma once
// A logo's pixels as the display takes them in one call: a 32-bit
// device-independent bitmap, made once with its image, so that each drawing
// of the image, the first and every repaint, puts them in one transfer.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace ZorSimDisplay {

class LogoBitmap {
public:
    // rgb: width x height pixels of red, green, blue, row by row from the top.
    LogoBitmap(const std::vector<uint8_t>& rgb, uint16_t width, uint16_t height);
    // pixels: width x height of 0x00RRGGBB, row by row from the top, taken over.
    LogoBitmap(std::vector<uint32_t> pixels, uint16_t width, uint16_t height);
    // Its top left pixel at x, y, within the device context's clipping.
    void Draw(HDC dc, int32_t x, int32_t y) const;

private:
    BITMAPINFO info_{};
    std::vector<uint32_t> pixels_;  // 0x00RRGGBB, rows from the top
};

}  // namespace ZorSimDisplay
