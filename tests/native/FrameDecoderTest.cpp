/*
 * Feeds byte strings to a FrameDecoder and compares what it reports with expected lists. Decode
 * cuts the input into pieces, feeds them in order, calls Finish once after the last and turns each
 * event into a short string, so one comparison checks content, order and count. The tests cover
 * split frames, lengths above the limit and input that stops early.
 */
#include "FrameDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Lowest byte first: a length of 40 gives 28 00 00 00 in hex.
std::string Header(std::uint32_t length) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return bytes;
}

std::string Framed(const std::string& message) { return Header(static_cast<std::uint32_t>(message.size())) + message; }

// What the decoder makes of `input` handed over in pieces of `piece` bytes,
// written as "F:<bytes>", "O:<length>" and "T:<length>".
std::vector<std::string> Decode(const std::string& input, size_t piece, std::uint32_t limit = 16) {
    FrameDecoder decoder(limit);
    std::vector<InputEvent> events;
    for (size_t at = 0; at < input.size(); at += piece)
        decoder.Feed(input.data() + at, std::min(piece, input.size() - at), events);
    decoder.Finish(events);
    std::vector<std::string> seen;
    for (const InputEvent& event : events) {
        switch (event.kind) {
            case InputEvent::Frame: seen.push_back("F:" + event.bytes); break;
            case InputEvent::Oversized: seen.push_back("O:" + std::to_string(event.length)); break;
            case InputEvent::Truncated: seen.push_back("T:" + std::to_string(event.length)); break;
        }
    }
    return seen;
}

TEST(FrameDecoder, FramesCutOutOfPiecesOfEverySize) {
    // The third message is 16 bytes, exactly Decode's default limit, and must still come out as a
    // Frame. With four 4-byte headers the input is 40 bytes, cut into anything from single bytes
    // to one whole piece.
    const std::string input = Framed("{\"a\":1}") + Framed("") + Framed("0123456789abcdef") + Framed("x");
    const std::vector<std::string> expected = {"F:{\"a\":1}", "F:", "F:0123456789abcdef", "F:x"};
    for (size_t piece = 1; piece <= input.size(); ++piece) EXPECT_EQ(Decode(input, piece), expected) << piece;
}

TEST(FrameDecoder, AFrameOverTheLimitIsSkippedAndTheNextOneRead) {
    const std::string input = Framed("ok") + Framed("seventeen bytes!!") + Framed("next");
    const std::vector<std::string> expected = {"F:ok", "O:17", "F:next"};
    for (size_t piece : {1u, 3u, 5u, 64u}) EXPECT_EQ(Decode(input, piece), expected) << piece;
}

TEST(FrameDecoder, TheLargestLengthIsSkippedWithoutTakingItsBytes) {
    // A length whose high byte is set: no sign, no wrap in the count.
    EXPECT_EQ(Decode(Header(0xFFFFFFFFu) + "abc", 2), (std::vector<std::string>{"O:4294967295"}));
}

TEST(FrameDecoder, InputEndingInsideAFrameIsTruncated) {
    // Truncated carries the announced length, not the number of bytes that arrived: T:5 after two
    // of five. Half a header announces nothing yet, hence T:0.
    const struct {
        std::string input;
        std::vector<std::string> expected;
    } cases[] = {
        {Framed("ok") + Header(5) + "ab", {"F:ok", "T:5"}},
        {Framed("ok") + Header(5).substr(0, 2), {"F:ok", "T:0"}},
        // A skipped frame was reported when its length came.
        {Header(40) + "abc", {"O:40"}},
        {Framed("ok"), {"F:ok"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.input, 1), c.expected);
}

}  // namespace
