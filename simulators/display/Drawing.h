#pragma once
// Drawing an image into its session's window with GDI, and taking it away.
#include "Device.h"

namespace ZorSimDisplay {

// The record's colours are 0xRRGGBB.
COLORREF ColourOf(uint32_t rgb);
// False when the window has no device context to draw in.
bool DrawImage(HWND window, const ShownImage& image);
// The window draws its own background over the image's area again.
void EraseImage(HWND window, const Box& area);

}  // namespace ZorSimDisplay
