/*
 * Packs the description of a standard image into a fixed record and unpacks it again. Writer and
 * reader share one table of offsets, but each call states its field's width itself, so a changed
 * width must be changed on both sides. Bytes are moved singly by shifts, which makes the layout
 * independent of the host's byte order and alignment.
 */
#include "display/StdImageRecord.h"

namespace OrvexWebAPI {

namespace {

// Field offsets in the record; the bytes between them stay zero.
constexpr size_t kImageType = 1;
constexpr size_t kImageId = 6;
constexpr size_t kImageWidth = 10;
constexpr size_t kImageHeight = 12;
constexpr size_t kButtonWidth = 15;
constexpr size_t kButtonHeight = 17;
constexpr size_t kCaptchaLength = 21;
constexpr size_t kImageColor = 22;
constexpr size_t kButtonColor = 34;
constexpr size_t kFontColor = 42;
constexpr size_t kLogoWidth = 46;
// Two bytes from 48 end exactly at kStdImageRecordSize, where the pixels begin.
constexpr size_t kLogoHeight = 48;

// Lowest byte first: 0x0102 in 2 bytes at offset 10 puts 02 at 10 and 01 at 11. Higher bits are
// dropped, and the caller must keep the field inside the record.
void Put(std::vector<uint8_t>& record, size_t offset, uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get(const uint8_t* record, size_t offset, size_t bytes) {
    uint32_t value = 0;
    // Widened before the shift, since a byte of 0x80 or more moved up by 24 would overflow a
    // signed int.
    for (size_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(record[offset + i]) << (8 * i);
    return value;
}

uint16_t Get16(const uint8_t* record, size_t offset) { return static_cast<uint16_t>(Get(record, offset, 2)); }

}  // namespace

// The first factor is made 64 bits wide, which carries the whole product along.
uint64_t LogoByteCount(Pair16 logoSize) { return uint64_t{logoSize.first} * logoSize.second * 3; }

// The caller keeps logoLength at 0 or at LogoByteCount of the logo size, as ReadStdImageRecord
// refuses anything else.
std::vector<uint8_t> BuildStdImageRecord(const StdImageFields& fields, const uint8_t* logo, size_t logoLength) {
    std::vector<uint8_t> record(kStdImageRecordSize + logoLength, 0);
    Put(record, kImageType, fields.imageType, 1);
    Put(record, kImageId, fields.imageId, 4);
    Put(record, kImageWidth, fields.imageSize.first, 2);
    Put(record, kImageHeight, fields.imageSize.second, 2);
    Put(record, kButtonWidth, fields.buttonSize.first, 2);
    Put(record, kButtonHeight, fields.buttonSize.second, 2);
    Put(record, kCaptchaLength, fields.captchaLength, 1);
    Put(record, kImageColor, fields.imageColor, 4);
    Put(record, kButtonColor, fields.buttonColor, 4);
    Put(record, kFontColor, fields.fontColor, 4);
    Put(record, kLogoWidth, fields.logoSize.first, 2);
    Put(record, kLogoHeight, fields.logoSize.second, 2);
    for (size_t i = 0; i < logoLength; ++i) record[kStdImageRecordSize + i] = logo[i];
    return record;
}

bool ReadStdImageRecord(const uint8_t* record, size_t length, StdImageFields& fields, std::vector<uint8_t>& logo) {
    if (record == nullptr || length < kStdImageRecordSize) return false;
    // Filled aside and copied out only after the pixel check, so a refused record leaves the
    // caller's fields and logo unchanged.
    StdImageFields read;
    read.imageType = record[kImageType];
    read.imageId = Get(record, kImageId, 4);
    read.imageSize = {Get16(record, kImageWidth), Get16(record, kImageHeight)};
    read.buttonSize = {Get16(record, kButtonWidth), Get16(record, kButtonHeight)};
    read.captchaLength = record[kCaptchaLength];
    read.imageColor = Get(record, kImageColor, 4);
    read.buttonColor = Get(record, kButtonColor, 4);
    read.fontColor = Get(record, kFontColor, 4);
    read.logoSize = {Get16(record, kLogoWidth), Get16(record, kLogoHeight)};
    const size_t pixels = length - kStdImageRecordSize;
    // A 2 by 2 logo takes 12 bytes, so such a record is 50 or 62 bytes long.
    if (pixels != 0 && pixels != LogoByteCount(read.logoSize)) return false;
    fields = read;
    logo.assign(record + kStdImageRecordSize, record + length);
    return true;
}

}  // namespace OrvexWebAPI
