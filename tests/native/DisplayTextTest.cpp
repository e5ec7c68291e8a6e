// Position and size texts, and the bytes of the standard image record.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/ParsePair.h"
#include "display/StdImageRecord.h"

namespace {

using OrvexWebAPI::BuildStdImageRecord;
using OrvexWebAPI::kStdImageRecordSize;
using OrvexWebAPI::LogoByteCount;
using OrvexWebAPI::Pair16;
using OrvexWebAPI::ParsePair;
using OrvexWebAPI::ReadStdImageRecord;
using OrvexWebAPI::StdImageFields;

TEST(ParsePair, ValuesOfAcceptedTexts) {
    // The first number is read after "{" and the second after ",", which is why ",5{6}" gives 6
    // and 5. Values are reduced to 16 bits: 65537 becomes 1 and -1 becomes 65535. A number ends at
    // the first character that is no digit, and one without digits counts as 0.
    const struct {
        const char* text;
        uint16_t first;
        uint16_t second;
    } cases[] = {
        {"{10,20}", 10, 20},
        {"{ 7 , 8 }", 7, 8},
        {"{\t3,\n4}", 3, 4},
        {"{65537,5}", 1, 5},
        {"{-1,2}", 65535, 2},
        {"{+9,-0}", 9, 0},
        {"{a,b}", 0, 0},
        {"{,}", 0, 0},
        {"{12px,34px}", 12, 34},
        // Far more digits than any integer holds: the low 16 bits of the value.
        {"{1000000000000000000000000000007,65536}", 7, 0},
        // The order of "{" and "," does not matter; the first of each counts.
        {",5{6}", 6, 5},
        {"x{1,2}y", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Neither 99 is an expected value, so a field that ParsePair left unwritten shows up, even
        // where 0 is expected.
        Pair16 pair{99, 99};
        ASSERT_TRUE(ParsePair(c.text, pair));
        EXPECT_EQ(pair.first, c.first);
        EXPECT_EQ(pair.second, c.second);
    }
}

TEST(ParsePair, RefusedTextsLeaveThePairAlone) {
    // Each text lacks or repeats a brace or the comma, or closes before it opens.
    for (const char* text : {"{1,2}}", "{1,2", "10,20}", "{10 20}", "}1,2{", "{1,2,3}", "{{1,2}", "", "5,6"}) {
        SCOPED_TRACE(text);
        // Two different values, so that a half-written or swapped pair is noticed.
        Pair16 pair{99, 98};
        EXPECT_FALSE(ParsePair(text, pair));
        EXPECT_EQ(pair.first, 99);
        EXPECT_EQ(pair.second, 98);
    }
    Pair16 pair;
    EXPECT_FALSE(ParsePair(nullptr, pair));
}

// The multi-byte ids, colours and button sizes have a different value in each byte, so a wrong
// byte order or a swapped field changes the record. The 2 x 2 logo stands for 12 bytes of pixels,
// three per pixel.
StdImageFields SampleFields() {
    StdImageFields fields;
    fields.imageType = 3;
    fields.imageId = 0x11223344;
    fields.imageSize = {300, 120};
    fields.buttonSize = {0x0102, 0x0304};
    fields.captchaLength = 6;
    fields.imageColor = 0xA1A2A3A4;
    fields.buttonColor = 0xB1B2B3B4;
    fields.fontColor = 0xC1C2C3C4;
    fields.logoSize = {2, 2};
    return fields;
}

TEST(StdImageRecord, EveryFieldAtItsOffsetLittleEndianAndZeroBetween) {
    // The comments give the offset of each group. Fields are packed without alignment: the
    // four-byte image colour starts at 22 and the button size at 15, so a plain struct would not
    // give these bytes.
    const std::vector<uint8_t> expected = {
        0x00,                                            // 0
        0x03,                                            // 1: image type
        0x00, 0x00, 0x00, 0x00,                          // 2
        0x44, 0x33, 0x22, 0x11,                          // 6: image id
        0x2C, 0x01, 0x78, 0x00,                          // 10: width 300, height 120
        0x00,                                            // 14
        0x02, 0x01, 0x04, 0x03,                          // 15: button size
        0x00, 0x00,                                      // 19
        0x06,                                            // 21: captcha length
        0xA4, 0xA3, 0xA2, 0xA1,                          // 22: image colour
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 26
        0xB4, 0xB3, 0xB2, 0xB1,                          // 34: button colour
        0x00, 0x00, 0x00, 0x00,                          // 38
        0xC4, 0xC3, 0xC2, 0xC1,                          // 42: font colour
        0x02, 0x00, 0x02, 0x00,                          // 46: logo 2 x 2
    };
    ASSERT_EQ(expected.size(), kStdImageRecordSize);
    // The logo's size is written even though no pixels are passed; the record then ends after its
    // 50 fixed bytes.
    EXPECT_EQ(BuildStdImageRecord(SampleFields(), nullptr, 0), expected);
}

TEST(StdImageRecord, LogoPixelsFollowTheFiftyBytes) {
    const std::vector<uint8_t> logo = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<uint8_t> record = BuildStdImageRecord(SampleFields(), logo.data(), logo.size());
    // 50 fixed bytes and 2 * 2 * 3 = 12 bytes of pixels.
    ASSERT_EQ(record.size(), 62u);
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 50, record.end()), logo);

    StdImageFields read;
    std::vector<uint8_t> pixels;
    // Reading back what was built ties the two functions to the same offsets; the fields checked
    // below are samples from the start to the end of the record.
    ASSERT_TRUE(ReadStdImageRecord(record.data(), record.size(), read, pixels));
    EXPECT_EQ(pixels, logo);
    EXPECT_EQ(read.imageId, 0x11223344u);
    EXPECT_EQ(read.imageSize.first, 300);
    EXPECT_EQ(read.buttonSize.second, 0x0304);
    EXPECT_EQ(read.fontColor, 0xC1C2C3C4u);
    EXPECT_EQ(read.logoSize.second, 2);
}

TEST(StdImageRecord, LogoByteCountDoesNotWrap) {
    const struct {
        Pair16 size;
        // The largest logo, 3 * 65535 * 65535 bytes, needs 34 bits, so the product must be formed
        // in 64 bits from the start.
        uint64_t bytes;
    } cases[] = {
        {{2, 2}, 12},
        {{0, 9}, 0},
        {{65535, 65535}, 12884508675ull},
        // 3 * 34179 * 41887 is 2^32 + 23: a 32-bit product would take 23 bytes for this logo.
        {{34179, 41887}, 4294967319ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.first << "x" << c.size.second);
        EXPECT_EQ(LogoByteCount(c.size), c.bytes);
    }
}

TEST(StdImageRecord, ReadingRefusesLengthsThatDisagreeWithTheLogo) {
    StdImageFields fields = SampleFields();
    std::vector<uint8_t> record = BuildStdImageRecord(fields, nullptr, 0);
    const struct {
        size_t extra;
        // The sample logo is 2 x 2, so the bytes after the fixed part must be exactly 12, or none
        // at all for a record without pixels.
        bool accepted;
    } cases[] = {{0, true}, {12, true}, {11, false}, {13, false}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        std::vector<uint8_t> bytes = record;
        bytes.resize(kStdImageRecordSize + c.extra, 0x7F);
        StdImageFields read;
        std::vector<uint8_t> pixels;
        EXPECT_EQ(ReadStdImageRecord(bytes.data(), bytes.size(), read, pixels), c.accepted);
        // With nothing after the fixed part the record is accepted with empty pixels, although its
        // logo size says 2 x 2.
        if (c.accepted) EXPECT_EQ(pixels.size(), c.extra);
    }
    StdImageFields read;
    std::vector<uint8_t> pixels;
    // One byte short of the fixed part: the length must be checked before the fields are read.
    EXPECT_FALSE(ReadStdImageRecord(record.data(), kStdImageRecordSize - 1, read, pixels));
    EXPECT_FALSE(ReadStdImageRecord(nullptr, kStdImageRecordSize, read, pixels));

    // Pixels claimed by a wrapped 32-bit size are refused.
    fields.logoSize = {34179, 41887};
    // 23 bytes are what a wrapped size would ask for, so a 32-bit check would accept this record.
    record = BuildStdImageRecord(fields, nullptr, 0);
    record.resize(kStdImageRecordSize + 23, 0);
    EXPECT_FALSE(ReadStdImageRecord(record.data(), record.size(), read, pixels));
}

}  // namespace
