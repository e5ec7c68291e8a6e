#pragma once
// Where a standard image puts its parts: the logo at the image's top left,
// below it a PIN pad (three columns, four rows, 0 alone in the middle of the
// last) or a row of captcha digits, each cell of the record's button size,
// 4 pixels apart and from the image's edges.
#include "Device.h"

namespace ZorSimDisplay {

inline constexpr int32_t kPadGap = 4;

// Kind 1: 1 to 9 then 0 in reading order; kind 2: the same digits in an
// order drawn from the image id.
std::vector<PadButton> LayOutPad(const OrvexWebAPI::StdImageFields& fields, const Box& area);
// The captcha's digits, drawn from the image id, and their cells.
std::string CaptchaDigits(const OrvexWebAPI::StdImageFields& fields);
std::vector<Box> LayOutCaptcha(const OrvexWebAPI::StdImageFields& fields, const Box& area);

}  // namespace ZorSimDisplay
