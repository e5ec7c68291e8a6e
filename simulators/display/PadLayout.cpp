/*
 * Works out, from a record's fields alone, which digits an image carries and where each cell lies.
 * A seeded generator feeds both the shuffled pad and the captcha, and one cell formula places the
 * buttons of the one and the digits of the other. Nothing is stored, so the same fields and area
 * give the same result on each call.
 */
#include "PadLayout.h"

#include <algorithm>

namespace ZorSimDisplay {

namespace {

// A small deterministic generator: the same image id draws the same digits.
uint32_t NextDraw(uint32_t& seed) {
    // Unsigned arithmetic wraps modulo 2^32. The low 8 bits are dropped because in such a
    // generator they repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// With 40 x 30 buttons, a logo 20 high and an area at 0, 0, column 1 of row 2 starts at 4 + 44 =
// 48 and 20 + 4 + 2 * 34 = 92, giving {48, 92, 88, 122}.
Box Cell(const OrvexWebAPI::StdImageFields& fields, const Box& area, int column, int row) {
    const int32_t width = fields.buttonSize.first;
    const int32_t height = fields.buttonSize.second;
    const int32_t left = area.left + kPadGap + column * (width + kPadGap);
    const int32_t top = area.top + fields.logoSize.second + kPadGap + row * (height + kPadGap);
    return {left, top, left + width, top + height};
}

}  // namespace

std::vector<PadButton> LayOutPad(const OrvexWebAPI::StdImageFields& fields, const Box& area) {
    std::string digits = "1234567890";
    if (fields.imageType == 2) {
        uint32_t seed = fields.imageId;
        // A Fisher-Yates shuffle: position i swaps with one of 0 to i, so each digit still appears
        // exactly once.
        for (size_t i = digits.size() - 1; i > 0; --i) std::swap(digits[i], digits[NextDraw(seed) % (i + 1)]);
    }
    std::vector<PadButton> buttons;
    for (size_t i = 0; i < digits.size(); ++i) {
        // The tenth digit, index 9, would fall in column 0 of row 3; it is moved to the middle.
        const int column = i < 9 ? static_cast<int>(i % 3) : 1;
        const int row = static_cast<int>(i / 3);
        buttons.push_back({digits[i], Cell(fields, area, column, row)});
    }
    return buttons;
}

std::string CaptchaDigits(const OrvexWebAPI::StdImageFields& fields) {
    // The changed seed keeps a captcha from following the draws of a shuffled pad with the same
    // id.
    uint32_t seed = fields.imageId ^ 0x5A5A5A5Au;
    std::string digits;
    for (int i = 0; i < fields.captchaLength; ++i) digits += static_cast<char>('0' + NextDraw(seed) % 10);
    return digits;
}

std::vector<Box> LayOutCaptcha(const OrvexWebAPI::StdImageFields& fields, const Box& area) {
    std::vector<Box> cells;
    for (int i = 0; i < fields.captchaLength; ++i) cells.push_back(Cell(fields, area, i, 0));
    return cells;
}

}  // namespace ZorSimDisplay
