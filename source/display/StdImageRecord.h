#pragma once
// The description of a standard image as the display library takes it: 50
// bytes, little-endian, packed, zero where no field is, followed by the
// logo's pixels (3 bytes each) when a logo is carried. Built by the adapter
// and read by the display simulator. Pure bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/ParsePair.h"

namespace OrvexWebAPI {

inline constexpr size_t kStdImageRecordSize = 50;

struct StdImageFields {
    uint8_t imageType = 0;  // 1 and 2: PIN pads; 3: captcha
    uint32_t imageId = 0;
    Pair16 imageSize;  // width, height
    Pair16 buttonSize;
    uint8_t captchaLength = 0;
    uint32_t imageColor = 0;
    uint32_t buttonColor = 0;
    uint32_t fontColor = 0;
    Pair16 logoSize;  // width, height; kept even when no pixels are carried
};

// Width × height × 3, without wrapping (up to about 12.9e9).
uint64_t LogoByteCount(Pair16 logoSize);

// The record with `logoLength` pixel bytes after it (none when 0).
std::vector<uint8_t> BuildStdImageRecord(const StdImageFields& fields, const uint8_t* logo, size_t logoLength);

// False unless the record is 50 bytes, or 50 followed by exactly the logo's
// LogoByteCount; `logo` then holds those pixels (empty without).
bool ReadStdImageRecord(const uint8_t* record, size_t length, StdImageFields& fields, std::vector<uint8_t>& logo);

}  // namespace OrvexWebAPI
