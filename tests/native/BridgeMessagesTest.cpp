/*
 * Checks how a frame of JSON text becomes a typed request and how answers are written back as
 * JSON. ParseRequest returns a variant, and a frame it cannot take comes back as a BadRequest
 * holding an error text, a code and, where one could be read, the id of the call to answer. The
 * tests go from well-formed frames through refusals, nesting and oversized input to the outgoing
 * messages. ErrorMessage takes up the refusals again, since its output must stay bounded whatever
 * the frame contained.
 */
#include "Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>

namespace {

using nlohmann::json;

// A helper that returns a value cannot use ASSERT_TRUE, so a wrong kind of request is recorded as
// a failure and an empty BadRequest is returned. The caller's comparisons then go on, and std::get
// does not throw.
BadRequest Refused(const std::string& frame) {
    const Request request = ParseRequest(frame);
    EXPECT_TRUE(std::holds_alternative<BadRequest>(request)) << frame;
    return std::holds_alternative<BadRequest>(request) ? std::get<BadRequest>(request) : BadRequest{};
}

TEST(BridgeMessages, OpenCallAndClose) {
    const Request open = ParseRequest(R"({"type":"open","page":"7:0","url":"https://bank.example/"})");
    ASSERT_TRUE(std::holds_alternative<OpenRequest>(open));
    EXPECT_EQ(std::get<OpenRequest>(open).page, "7:0");
    EXPECT_EQ(std::get<OpenRequest>(open).url, "https://bank.example/");

    const Request close = ParseRequest(R"({"type":"close"})");
    EXPECT_TRUE(std::holds_alternative<CloseRequest>(close));

    const Request call = ParseRequest(
        R"({"type":"call","id":12,"method":"tavSendData","args":["app",4096,-1,2.5,true,null,{"callback":"h1"},1e300,18446744073709551615]})");
    ASSERT_TRUE(std::holds_alternative<CallRequest>(call));
    const CallRequest& c = std::get<CallRequest>(call);
    EXPECT_EQ(c.id, 12);
    EXPECT_EQ(c.method, "tavSendData");
    ASSERT_EQ(c.args.size(), 9u);
    EXPECT_EQ(std::get<std::string>(c.args[0]), "app");
    EXPECT_EQ(std::get<std::int64_t>(c.args[1]), 4096);
    EXPECT_EQ(std::get<std::int64_t>(c.args[2]), -1);
    EXPECT_EQ(std::get<double>(c.args[3]), 2.5);
    EXPECT_EQ(std::get<bool>(c.args[4]), true);
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(c.args[5]));
    EXPECT_EQ(std::get<CallbackHandle>(c.args[6]).handle, "h1");
    EXPECT_EQ(std::get<double>(c.args[7]), 1e300);
    // 2^64 - 1 does not fit a signed 64-bit integer, so it arrives as a double. A double cannot
    // hold it exactly either; both sides round to 2^64 and compare equal.
    EXPECT_EQ(std::get<double>(c.args[8]), 18446744073709551615.0);
}

TEST(BridgeMessages, WhatCannotBeHandledNamesItsIdAndItsKind) {
    // The error column needs to hold only the beginning of the expected text. Arguments are
    // counted from 1, so [1,[2]] is refused for argument 2. An id of 1.5 or "5" is no integer and
    // is not handed back, whereas an unknown type still reports its id. 8E888888 follows the JSON
    // grammar but exceeds the range of a double, and is refused as unreadable JSON.
    const struct {
        const char* frame;
        bool hasId;
        const char* code;
        const char* error;
    } cases[] = {
        {"", false, "bad-call", "the message is no JSON"},
        {"{\"type\":\"call\",", false, "bad-call", "the message is no JSON"},
        {"\"\xFF\"", false, "bad-call", "the message is no JSON"},
        {"{\"type\":\"call\",\"id\":1,\"method\":\"m\",\"args\":[8E888888]}", false, "bad-call",
         "the message is no JSON"},
        {"[1,2]", false, "bad-call", "a message must be a JSON object"},
        {"{\"id\":3}", true, "bad-call", "a message needs a \"type\" text"},
        {"{\"type\":\"dance\",\"id\":4}", true, "bad-call", "unknown message type \"dance\""},
        {"{\"type\":\"call\",\"id\":1.5,\"method\":\"tavInit\",\"args\":[]}", false, "bad-call",
         "a call needs an integer \"id\""},
        {"{\"type\":\"call\",\"id\":\"5\",\"method\":\"tavInit\",\"args\":[]}", false, "bad-call",
         "a call needs an integer \"id\""},
        {"{\"type\":\"call\",\"id\":5,\"args\":[]}", true, "bad-call", "a call needs a \"method\" name"},
        {"{\"type\":\"call\",\"id\":5,\"method\":\"tavInit\"}", true, "bad-call", "a call needs an \"args\" array"},
        {"{\"type\":\"call\",\"id\":5,\"method\":\"tavInit\",\"args\":{}}", true, "bad-call",
         "a call needs an \"args\" array"},
        {"{\"type\":\"call\",\"id\":5,\"method\":\"mekInit\",\"args\":[1,[2]]}", true, "argument-refused",
         "mekInit: argument 2 is array: only strings, numbers, booleans, null and callbacks are passed"},
        {"{\"type\":\"call\",\"id\":5,\"method\":\"mekInit\",\"args\":[{\"callback\":7}]}", true, "argument-refused",
         "mekInit: argument 1 is an object that is no callback"},
        {"{\"type\":\"call\",\"id\":5,\"method\":\"mekInit\",\"args\":[{\"callback\":\"h\",\"x\":1}]}", true,
         "argument-refused", "mekInit: argument 1 is an object that is no callback"},
        {"{\"type\":\"open\",\"url\":\"https://a.example/\"}", false, "bad-call", "\"open\" needs a \"page\" text"},
        {"{\"type\":\"open\",\"page\":\"p\",\"url\":5}", false, "bad-call", "\"open\" needs a \"url\" text"},
    };
    for (const auto& c : cases) {
        const BadRequest refused = Refused(c.frame);
        EXPECT_EQ(refused.id.has_value(), c.hasId) << c.frame;
        // The code is a C string, so EXPECT_STREQ compares its characters; EXPECT_EQ would compare
        // the pointers.
        EXPECT_STREQ(refused.code.text, c.code) << c.frame;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the error begins with the expected text. The parser's own details may follow it.
        EXPECT_EQ(refused.error.rfind(c.error, 0), 0u) << c.frame << " -> " << refused.error;
    }
}

// JSON has no literal for what page script passes as NaN or an infinity:
// the extension writes them as objects of one member, which reach the
// control as the doubles they stand for; anything else so written is an
// object that is no argument.
TEST(BridgeMessages, NonFiniteNumbersArriveAsDoubles) {
    // The argument under test is the only one in the call, which is why each refusal below names
    // argument 1.
    const auto call = [](const std::string& argument) {
        return "{\"type\":\"call\",\"id\":6,\"method\":\"mekStatusToString\",\"args\":[" + argument + "]}";
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* argument;
        double number;
    } taken[] = {
        {R"({"number":"Infinity"})", infinity},
        {R"({"number":"-Infinity"})", -infinity},
    };
    for (const auto& c : taken) {
        const Request request = ParseRequest(call(c.argument));
        ASSERT_TRUE(std::holds_alternative<CallRequest>(request)) << c.argument;
        EXPECT_EQ(std::get<double>(std::get<CallRequest>(request).args.at(0)), c.number) << c.argument;
    }
    const Request nan = ParseRequest(call(R"({"number":"NaN"})"));
    ASSERT_TRUE(std::holds_alternative<CallRequest>(nan));
    // NaN is unequal even to itself, so it cannot go through the EXPECT_EQ of the table above.
    EXPECT_TRUE(std::isnan(std::get<double>(std::get<CallRequest>(nan).args.at(0))));

    // The match is exact: letter case, a leading blank, a plus sign or a second member each turn
    // the object into a refused argument. That includes a "callback" member next to a valid
    // "number", so neither reading wins when both are present.
    for (const char* argument :
         {R"({"number":"nan"})", R"({"number":"infinity"})", R"({"number":"+Infinity"})", R"({"number":" NaN"})",
          R"({"number":"1"})", R"({"number":""})", R"({"number":1})", R"({"number":null})", R"({"number":["NaN"]})",
          R"({"number":"NaN","x":1})", R"({"number":"NaN","callback":"h"})", R"({"Number":"NaN"})", R"({})"}) {
        const BadRequest refused = Refused(call(argument));
        EXPECT_EQ(refused.id, 6) << argument;
        EXPECT_STREQ(refused.code.text, "argument-refused") << argument;
        EXPECT_EQ(refused.error,
                  "mekStatusToString: argument 1 is an object that is no callback ({\"callback\": "
                  "\"<handle>\"})")
            << argument;
    }
}

TEST(BridgeMessages, NestingWithoutEndIsRefused) {
    // The brackets are balanced and the text is well-formed JSON, so the refusal rests on the
    // depth alone.
    const std::string deep = "{\"type\":\"call\",\"id\":1,\"method\":\"m\",\"args\":[" + std::string(100000, '[') +
                             std::string(100000, ']') + "]}";
    EXPECT_EQ(Refused(deep).error, "the message nests deeper than 16 levels");
    EXPECT_STREQ(Refused(deep).code.text, "bad-call");
}

// The refusal answers the call when its id came before the nesting, as the
// extension writes it; an "id" of a nested object is not the message's.
TEST(BridgeMessages, NestingTooDeepNamesTheIdReadBeforeIt) {
    // Twenty levels exceed the limit of 16 by themselves, wherever the array stands in the
    // message.
    const std::string nested = std::string(20, '[') + std::string(20, ']');
    const struct {
        std::string frame;
        std::optional<std::int64_t> id;
    } cases[] = {
        {"{\"type\":\"call\",\"id\":41,\"method\":\"m\",\"args\":[" + nested + "]}", 41},
        {"{\"id\":42,\"x\":{\"id\":9},\"args\":" + nested + "}", 42},
        {"{\"type\":\"call\",\"method\":\"m\",\"args\":[" + nested + "],\"id\":43}", std::nullopt},
        {"{\"x\":{\"id\":44},\"args\":" + nested + "}", std::nullopt},
        {"{\"id\":\"45\",\"args\":" + nested + "}", std::nullopt},
        {"{\"id\":[46],\"args\":" + nested + "}", std::nullopt},
    };
    for (const auto& c : cases) {
        const BadRequest refused = Refused(c.frame);
        EXPECT_EQ(refused.error, "the message nests deeper than 16 levels") << c.frame;
        // Both sides are optionals, so the std::nullopt rows demand that no id is reported. In the
        // second row the nested 9 must not replace the 42 read before it, and the last two rows
        // show that a text or an array under "id" does not count.
        EXPECT_EQ(refused.id, c.id) << c.frame;
    }
}

// The browser drops a host whose message is over 1 MiB, so an error repeats
// no more than a prefix of what the page sent, however long.
TEST(BridgeMessages, ErrorsStayShortWhateverThePageSent) {
    const std::string name(2000000, 'm');
    // A repeated name keeps its first 64 bytes, followed by an ellipsis in UTF-8 and the full
    // length in bytes.
    const std::string shortName = std::string(64, 'm') + "\xE2\x80\xA6 (2000000 bytes in all)";
    const struct {
        std::string frame;
        std::string error;
    } cases[] = {
        {"{\"type\":\"" + name + "\",\"id\":3}", "unknown message type \"" + shortName + "\""},
        {"{\"type\":\"call\",\"id\":5,\"method\":\"" + name + "\",\"args\":[[2]]}",
         shortName + ": argument 1 is array: only strings, numbers, booleans, null and callbacks are passed"},
    };
    for (const auto& c : cases) EXPECT_EQ(Refused(c.frame).error, c.error);

    // The reader's own account of a syntax error repeats the token it stopped in.
    const BadRequest broken = Refused("\"" + std::string(2000000, 's') + "\x01\"");
    EXPECT_EQ(broken.error.rfind("the message is no JSON: ", 0), 0u);
    // A raw control character inside a string breaks the JSON syntax only after two million
    // letters, so the token is huge. Up to 65536 bytes of the error are kept, one output byte for
    // each letter, which leaves room below 70000 for the mark and the other members.
    EXPECT_LT(ErrorMessage(std::nullopt, kBadCall, broken.error).size(), 70000u);

    const std::string controls(2000000, '\x01');
    EXPECT_LT(ErrorMessage(7, kHostError, controls).size(), 400000u);
    // Parsing undoes the escapes, so each kept byte is a single one again and the mark starts at
    // position 65536.
    EXPECT_EQ(json::parse(ErrorMessage(7, kHostError, controls))["error"].get<std::string>().substr(65536),
              "\xE2\x80\xA6 (2000000 bytes in all)");
}

TEST(BridgeMessages, AnswersAreJsonObjectsInUtf8) {
    EXPECT_EQ(json::parse(OpenedMessage("7:0")), (json{{"type", "opened"}, {"page", "7:0"}}));
    // The inner braces make an array of two texts. nlohmann::json reads a braced list as an object
    // only if each element is itself a pair starting with a text, as in the outer list.
    const json value = {{"pluginRetCode", 0}, {"tokenFileNames", {"a", "\xC3\xBC"}}};
    EXPECT_EQ(json::parse(ResultMessage(3, value)), (json{{"type", "result"}, {"id", 3}, {"value", value}}));
    EXPECT_EQ(ResultMessage(1, "\xC3\xBC"), "{\"id\":1,\"type\":\"result\",\"value\":\"\xC3\xBC\"}");
    // A missing id is written as null and not left out, so an error message has the same members
    // either way.
    EXPECT_EQ(json::parse(ErrorMessage(std::nullopt, kBadCall, "bad")),
              (json{{"type", "error"}, {"id", nullptr}, {"code", "bad-call"}, {"error", "bad"}}));
    EXPECT_EQ(json::parse(ErrorMessage(9, kTooLarge, "big"))["id"], 9);
    EXPECT_EQ(json::parse(ErrorMessage(9, kTooLarge, "big"))["code"], "too-large");
    EXPECT_EQ(json::parse(DisplayClosedMessage("7:0")), (json{{"type", "displayClosed"}, {"page", "7:0"}}));
    EXPECT_EQ(json::parse(CallbackMessage("p", "h", json::array({1, "x"}))),
              (json{{"type", "callback"}, {"page", "p"}, {"callback", "h"}, {"args", {1, "x"}}}));
}

}  // namespace
