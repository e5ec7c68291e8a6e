/*
 * Checks the Base64 encoder, its capacity calculation and the two decoders against fixed texts and
 * against each other. The encoder breaks its text after every 72 digits and adds a final line
 * feed, while the decoders skip whatever is outside the alphabet, so encoded text reads back with
 * or without its line breaks. The capacity must cover the encoded text and a closing NUL. Random
 * input comes from generators with constant seeds, so a failing length fails again on the next
 * run.
 */
#include "script/Base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using OrvexWebAPI::Base64EncodedCapacity;
using OrvexWebAPI::DecodeBase64;
using OrvexWebAPI::DecodeBase64InPlace;
using OrvexWebAPI::EncodeBase64;

using Bytes = std::vector<uint8_t>;

Bytes Counting(size_t length) {
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

Bytes Random(size_t length, std::mt19937& generator) {
    Bytes bytes(length);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator());
    return bytes;
}

std::string Encode(const Bytes& bytes) { return EncodeBase64(bytes.data(), bytes.size()); }
Bytes Decode(const std::string& text) { return DecodeBase64(text.data(), text.size()); }
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The padding sign is left out on purpose of the callers: the line check has to allow it
// separately, and the test of skipped bytes includes it among them.
bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

TEST(Base64Encode, ExactTextAroundTheLineLength) {
    // These are the first 71 digits for the bytes 0, 1, 2 and so on. The 72nd depends on the
    // length: 53 bytes leave the last group one byte short and end in "=", while 54 bytes complete
    // it with "1".
    const std::string line = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ";
    struct Case {
        size_t length;
        std::string text;
    };
    const Case cases[] = {
        {0, "\n"},
        {1, "AA==\n"},
        {2, "AAE=\n"},
        {3, "AAEC\n"},
        {53, line.substr(0, 71) + "=\n"},
        // The 18th full group ends a line, and the final line feed follows it.
        {54, line + "1\n\n"},
        {55, line + "1\nNg==\n"},
    };
    ASSERT_EQ(line.size(), 71u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(Encode(Counting(c.length)), c.text);
    }
}

TEST(Base64Encode, KnownText) {
    EXPECT_EQ(Encode(BytesOf("Man")), "TWFu\n");
    // The bits of these three bytes fall into the groups 62, 63, 62, 63, which are the two digits
    // of the alphabet that are neither letters nor numerals.
    EXPECT_EQ(Encode(Bytes{0xfb, 0xff, 0xbf}), "+/+/\n");
}

TEST(Base64Encode, LinesOfSeventyTwoForManyLengths) {
    std::mt19937 generator(7);
    for (size_t length = 0; length <= 1000; ++length) {
        SCOPED_TRACE(length);
        const Bytes data = Random(length, generator);
        const std::string text = Encode(data);
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text.back(), '\n');

        // Only the final line feed is cut off. For a length such as 54 the body still ends in the
        // line feed of its full line, so the loop meets an empty last line, which the upper bound
        // of 72 allows.
        const std::string body = text.substr(0, text.size() - 1);
        size_t digits = 0;
        size_t start = 0;
        for (;;) {
            const size_t end = body.find('\n', start);
            const std::string lineText = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (end == std::string::npos) {
                EXPECT_LE(lineText.size(), 72u);
            } else {
                EXPECT_EQ(lineText.size(), 72u);
            }
            for (char c : lineText) {
                EXPECT_TRUE(InAlphabet(c) || c == '=') << static_cast<int>(c);
                ++digits;
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // The count includes padding, so it follows from the length rounded up to whole groups: 4
        // bytes give (4 + 2) / 3 * 4 = 8.
        EXPECT_EQ(digits, (length + 2) / 3 * 4);
        EXPECT_EQ(Decode(text), data);
        EXPECT_LE(text.size() + 1, Base64EncodedCapacity(length));
    }
}

TEST(Base64Capacity, CoversEncodedTextAndNulForManyLengths) {
    std::vector<uint8_t> data(20000, 0xa5);
    for (size_t length = 0; length <= data.size(); ++length) {
        const size_t encoded = EncodeBase64(data.data(), length).size();
        ASSERT_GE(Base64EncodedCapacity(length), encoded + 1) << length;
    }
}

TEST(Base64Capacity, CountsGroupsLinesFinalLineFeedAndNul) {
    struct Case {
        size_t length;
        size_t capacity;
    };
    // The capacity is four digits a group, one line feed for every 18 groups, and two more for the
    // final line feed and the NUL. For 55 bytes that is 19 * 4 + 1 + 2 = 79. For 53 bytes it is 72
    // + 1 + 2 = 75, one more than needed, because a padded 18th group ends no line.
    const Case cases[] = {
        {0, 2}, {1, 6}, {3, 6}, {4, 10}, {53, 75}, {54, 75}, {55, 79}, {108, 148}, {109, 152},
    };
    for (const Case& c : cases) EXPECT_EQ(Base64EncodedCapacity(c.length), c.capacity) << c.length;
}

TEST(Base64Capacity, HugeLengthsFailInsteadOfWrapping) {
    const size_t most = std::numeric_limits<size_t>::max();
    EXPECT_THROW(Base64EncodedCapacity(most), std::length_error);
    EXPECT_THROW(Base64EncodedCapacity(most - 1), std::length_error);
    // Four thirds of half the range still fits in size_t, so this length must give a result and
    // not be refused along with the two above.
    EXPECT_GT(Base64EncodedCapacity(most / 2), most / 2);
}

TEST(Base64Decode, SkipsCharactersOutsideTheAlphabet) {
    struct Case {
        const char* label;
        std::string text;
        std::string bytes;
    };
    // The text with high bytes is split into adjacent literals because the F after \xff would
    // otherwise be read as another hex digit. The text with a NUL passes its length, as a plain
    // literal would end at the NUL. A lone digit holds six bits, too few for a byte, and so yields
    // nothing.
    const Case cases[] = {
        {"plain", "TWFu", "Man"},
        {"padding", "TQ==", "M"},
        {"one pad", "TWE=", "Ma"},
        {"line feeds", "TW\nFu\n", "Man"},
        {"carriage returns", "TWFu\r\nTQ==\r\n", "ManM"},
        {"blanks", " T W\tF u ", "Man"},
        {"equals everywhere", "=T=W=F=u=", "Man"},
        {"high bytes",
         "T\x80W\xff"
         "F\xc3u\x7f",
         "Man"},
        {"braces", "{TW{Fu}", "Man"},
        {"url-safe digits", "-_TWFu", "Man"},
        {"NUL inside", std::string("TW\0Fu", 5), "Man"},
        {"nothing but braces", "{{{{", ""},
        {"nothing but padding", "====\n", ""},
        {"empty", "", ""},
        {"single digit", "T", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Decode(c.text), BytesOf(c.bytes));
    }
    EXPECT_TRUE(DecodeBase64(nullptr, 0).empty());
}

TEST(Base64Decode, EveryByteOutsideTheAlphabetIsSkipped) {
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        if (InAlphabet(c)) continue;
        SCOPED_TRACE(value);
        std::string text = "TWFu";
        // Three copies go between the digits and one at each end, so "TWFu" with "=" becomes
        // "=TW===Fu=". Padding in the middle must not end the decoding.
        text.insert(2, 3, c);
        text.insert(0, 1, c);
        text.push_back(c);
        EXPECT_EQ(Decode(text), BytesOf("Man"));
    }
}

// Decoded over its own text, a payload gives exactly the bytes decoded into
// a buffer of their own, whatever comes first, last or between its digits.
TEST(Base64Decode, InPlaceGivesTheSameBytes) {
    std::mt19937 generator(5);
    const Bytes large = Random(100000, generator);
    const std::string encoded = Encode(large);
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"one group", "TWFu"},
        {"a digit first", "T"},
        {"a line feed first", "\nTWFu\n"},
        {"a brace first", "{TWFu"},
        {"braces around and between", "{TW{{Fu}"},
        {"padding first", "==TWE="},
        {"noise in every place", "\x80T\r\nW F\xffu{\n"},
        {"a large payload with its line feeds", encoded},
        {"a large payload after a brace", "{" + encoded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text = c.text;
        // The call returns how many bytes it wrote at the front of the text. What lies behind them
        // is left over from the input, so only the first count bytes are compared. Four digits
        // make three bytes, which lets the writing stay behind the reading.
        const size_t count = DecodeBase64InPlace(text.empty() ? nullptr : &text[0], text.size());
        EXPECT_EQ(Bytes(text.begin(), text.begin() + count), Decode(c.text));
    }
    std::string payload = encoded;
    const size_t count = DecodeBase64InPlace(&payload[0], payload.size());
    // Comparing with the source bytes rather than with Decode catches a mistake that both decoders
    // share.
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + count), large);
}

TEST(Base64RoundTrip, ArbitraryBytesSurviveLineEndingChanges) {
    std::mt19937 generator(11);
    for (size_t length = 0; length <= 300; ++length) {
        SCOPED_TRACE(length);
        const Bytes data = Random(length, generator);
        const std::string text = Encode(data);
        std::string joined;
        std::string crlf;
        for (char c : text) {
            if (c == '\n') {
                crlf += "\r\n";
            } else {
                joined += c;
                crlf += c;
            }
        }
        EXPECT_EQ(Decode(joined), data);
        EXPECT_EQ(Decode(crlf), data);
    }
    const Bytes all = Counting(256);
    EXPECT_EQ(Decode(Encode(all)), all);
}

}  // namespace
