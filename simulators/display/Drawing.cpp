/*
 * Paints a shown image into a window with plain GDI fills and queues its removal. DrawImage works
 * from back to front: background, logo, buttons with their digits, then the captcha digits in the
 * cells LayOutCaptcha gives. Digits are made of filled bars rather than text. It reads only the
 * ShownImage it is given and takes no lock, so callers can pass a copy.
 */
#include "Drawing.h"

#include <algorithm>

#include "PadLayout.h"

namespace ZorSimDisplay {

namespace {

// Seven-segment digits, so that what is drawn is the same on every machine
// whatever its fonts: bits a (top), b, c, d, e, f, g (middle), clockwise from the top.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Pairs GetDC with ReleaseDC. Copying is barred because two owners would release the same context
// twice; get() is null when GetDC failed.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_ != nullptr) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

class SolidBrush {
public:
    explicit SolidBrush(COLORREF colour) : brush_(CreateSolidBrush(colour)) {}
    ~SolidBrush() {
        if (brush_ != nullptr) DeleteObject(brush_);
    }
    SolidBrush(const SolidBrush&) = delete;
    SolidBrush& operator=(const SolidBrush&) = delete;
    HBRUSH get() const { return brush_; }

private:
    HBRUSH brush_;
};

// FillRect leaves out the right and bottom edges, so boxes that share an edge do not overlap.
void Fill(HDC dc, const Box& box, COLORREF colour) {
    const RECT rect = {box.left, box.top, box.right, box.bottom};
    SolidBrush brush(colour);
    FillRect(dc, &rect, brush.get());
}

// Scales the seven bars to the cell. A 40 by 60 cell at 0,0 gets margin 8 and thickness 5, so the
// bars span 8 to 32 across and 8 to 52 down, and the middle bar covers 28 to 33. The minimum of 2
// keeps bars visible in small cells.
void DrawDigit(HDC dc, const Box& cell, char digit, COLORREF colour) {
    const int32_t width = cell.right - cell.left;
    const int32_t height = cell.bottom - cell.top;
    const int32_t margin = std::max(2, width / 5);
    const int32_t thick = std::max(2, std::min(width, height) / 8);
    const int32_t left = cell.left + margin, right = cell.right - margin;
    const int32_t top = cell.top + margin, bottom = cell.bottom - margin;
    const int32_t middle = cell.top + height / 2;
    const Box segments[7] = {
        {left, top, right, top + thick},                                // a
        {right - thick, top, right, middle},                            // b
        {right - thick, middle, right, bottom},                         // c
        {left, bottom - thick, right, bottom},                          // d
        {left, middle, left + thick, bottom},                           // e
        {left, top, left + thick, middle},                              // f
        {left, middle - thick / 2, right, middle - thick / 2 + thick},  // g
    };
    // digit must be '0' to '9', as it indexes a table of ten.
    const uint8_t lit = kSegments[digit - '0'];
    for (int i = 0; i < 7; ++i)
        if (lit & (1u << i)) Fill(dc, segments[i], colour);
}

void DrawLogo(HDC dc, const ShownImage& image) {
    if (image.logo) image.logo->Draw(dc, image.area.left, image.area.top);
}

}  // namespace

// COLORREF keeps red in the low byte, so the channels are swapped: 0xFF8000 becomes 0x000080FF.
COLORREF ColourOf(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

bool DrawImage(HWND window, const ShownImage& image) {
    WindowDc dc(window);
    if (dc.get() == nullptr) return false;
    // Saved so that the clip set next is undone before release; a window with its own context
    // would otherwise keep it.
    const int saved = SaveDC(dc.get());
    IntersectClipRect(dc.get(), image.area.left, image.area.top, image.area.right, image.area.bottom);
    Fill(dc.get(), image.area, ColourOf(image.fields.imageColor));
    DrawLogo(dc.get(), image);
    const COLORREF font = ColourOf(image.fields.fontColor);
    for (const PadButton& button : image.buttons) {
        Fill(dc.get(), button.box, ColourOf(image.fields.buttonColor));
        DrawDigit(dc.get(), button.box, button.digit, font);
    }
    const std::vector<Box> cells = LayOutCaptcha(image.fields, image.area);
    // Stops at the shorter of digits and cells.
    for (size_t i = 0; i < image.captcha.size() && i < cells.size(); ++i)
        DrawDigit(dc.get(), cells[i], image.captcha[i], font);
    RestoreDC(dc.get(), saved);
    // GDI batches calls; flushing makes the drawing reach the window before returning.
    GdiFlush();
    return true;
}

void EraseImage(HWND window, const Box& area) {
    const RECT rect = {area.left, area.top, area.right, area.bottom};
    // TRUE asks for the background to be erased, which happens when the window next paints, not
    // here.
    InvalidateRect(window, &rect, TRUE);
}

}  // namespace ZorSimDisplay
