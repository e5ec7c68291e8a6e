#include "Messages.h"

#include <functional>
#include <limits>
#include <new>
#include <utility>

#include "FrameLimits.h"
#include "ShortenedText.h"

using nlohmann::json;

namespace {

// A message needs three levels (the message, its arguments, a callback);
// values nested without end would only cost stack where they are copied.
constexpr int kMaxDepth = 16;

std::string Text(const json& message) { return message.dump(-1, ' ', false, json::error_handler_t::replace); }

std::optional<std::int64_t> IntegerId(const json& id) {
    if (id.is_number_integer() && !id.is_number_unsigned()) return id.get<std::int64_t>();
    if (id.is_number_unsigned() &&
        id.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(id.get<std::uint64_t>());
    return std::nullopt;
}

std::optional<std::int64_t> IdOf(const json& message) {
    const auto found = message.find("id");
    if (found == message.end()) return std::nullopt;
    return IntegerId(*found);
}

// The message's "id", when the reader met it before the nesting went too deep.
struct TooDeep {
    std::optional<std::int64_t> id;
};

// Stops the reader at the first value nested too deep, noting the message's
// own "id" on the way, so that the refusal still answers the call (the
// extension writes the id before the arguments).
class DepthGuard {
public:
    bool operator()(int depth, json::parse_event_t event, json& parsed) {
        if (depth > kMaxDepth) throw TooDeep{id_};
        if (depth != 1) return true;
        if (event == json::parse_event_t::key) {
            idNext_ = parsed == "id";
        } else if (event == json::parse_event_t::value && idNext_) {
            id_ = IntegerId(parsed);
        }
        return true;
    }

private:
    bool idNext_ = false;
    std::optional<std::int64_t> id_;
};

// The member `name` as text; false when it is missing or no string.
bool TextMember(const json& message, const char* name, std::string& out) {
    const auto found = message.find(name);
    if (found == message.end() || !found->is_string()) return false;
    out = found->get<std::string>();
    return true;
}

std::string Ordinal(std::size_t index) { return "argument " + std::to_string(index + 1); }

// The number a {"number": "<text>"} stands for: page script passes NaN and
// the infinities as doubles, and JSON has no literal for them.
std::optional<double> NonFiniteNumber(const json& object) {
    const auto text = object.find("number");
    if (object.size() != 1 || text == object.end() || !text->is_string()) return std::nullopt;
    if (*text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (*text == "Infinity") return std::numeric_limits<double>::infinity();
    if (*text == "-Infinity") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// One argument as the page passed it; the refusal's text when it is none
// that a method can take.
std::optional<std::string> ReadArgument(const json& value, std::size_t index, Argument& out) {
    switch (value.type()) {
        case json::value_t::null: out = nullptr; return std::nullopt;
        case json::value_t::boolean: out = value.get<bool>(); return std::nullopt;
        case json::value_t::number_integer: out = value.get<std::int64_t>(); return std::nullopt;
        case json::value_t::number_unsigned: {
            const auto number = value.get<std::uint64_t>();
            if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                out = static_cast<std::int64_t>(number);
            else
                out = static_cast<double>(number);
            return std::nullopt;
        }
        case json::value_t::number_float: out = value.get<double>(); return std::nullopt;
        case json::value_t::string: out = value.get<std::string>(); return std::nullopt;
        case json::value_t::object: {
            const auto handle = value.find("callback");
            if (value.size() == 1 && handle != value.end() && handle->is_string()) {
                out = CallbackHandle{handle->get<std::string>()};
                return std::nullopt;
            }
            if (const std::optional<double> number = NonFiniteNumber(value)) {
                out = *number;
                return std::nullopt;
            }
            return Ordinal(index) + " is an object that is no callback ({\"callback\": \"<handle>\"})";
        }
        default:
            return Ordinal(index) + " is " + std::string(value.type_name()) +
                   ": only strings, numbers, booleans, null and callbacks are passed";
    }
}

Request ReadCall(const json& message) {
    const std::optional<std::int64_t> id = IdOf(message);
    if (!id) return BadRequest{std::nullopt, kBadCall, "a call needs an integer \"id\""};
    CallRequest call{*id, std::string(), {}};
    if (!TextMember(message, "method", call.method)) return BadRequest{id, kBadCall, "a call needs a \"method\" name"};
    const auto args = message.find("args");
    if (args == message.end() || !args->is_array()) return BadRequest{id, kBadCall, "a call needs an \"args\" array"};
    call.args.resize(args->size());
    for (std::size_t i = 0; i < args->size(); ++i) {
        if (auto error = ReadArgument((*args)[i], i, call.args[i]))
            return BadRequest{id, kArgumentRefused, EchoedName(call.method) + ": " + *error};
    }
    return call;
}

Request ReadOpen(const json& message) {
    OpenRequest open;
    if (!TextMember(message, "page", open.page))
        return BadRequest{std::nullopt, kBadCall, "\"open\" needs a \"page\" text"};
    if (!TextMember(message, "url", open.url))
        return BadRequest{std::nullopt, kBadCall, "\"open\" needs a \"url\" text"};
    return open;
}

Request ReadRequest(const json& message) {
    if (!message.is_object()) return BadRequest{std::nullopt, kBadCall, "a message must be a JSON object"};
    std::string type;
    if (!TextMember(message, "type", type))
        return BadRequest{IdOf(message), kBadCall, "a message needs a \"type\" text"};
    if (type == "call") return ReadCall(message);
    if (type == "open") return ReadOpen(message);
    if (type == "close") return CloseRequest{};
    return BadRequest{IdOf(message), kBadCall, "unknown message type \"" + EchoedName(type) + "\""};
}

}  // namespace

Request ParseRequest(const std::string& frame) {
    json message;
    DepthGuard guard;
    try {
        message = json::parse(frame, std::ref(guard));
    } catch (const TooDeep& tooDeep) {
        return BadRequest{tooDeep.id, kBadCall,
                          "the message nests deeper than " + std::to_string(kMaxDepth) + " levels"};
    } catch (const json::exception& error) {
        // A syntax error, or a number too large for any type (out_of_range).
        return BadRequest{std::nullopt, kBadCall, std::string("the message is no JSON: ") + error.what()};
    }
    try {
        return ReadRequest(message);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const json::exception& error) {
        return BadRequest{IdOf(message), kBadCall, std::string("the message cannot be read: ") + error.what()};
    }
}

std::string OpenedMessage(const std::string& page) { return Text(json{{"type", "opened"}, {"page", page}}); }

std::string ResultMessage(std::int64_t id, const json& value) {
    return Text(json{{"type", "result"}, {"id", id}, {"value", value}});
}

// Cut to keep within the browser's limit whatever the text repeats, so that
// an error is always sent (FrameLimits.h).
std::string ErrorMessage(const std::optional<std::int64_t>& id, ErrorCode code, const std::string& error) {
    return Text(json{{"type", "error"},
                     {"id", id ? json(*id) : json(nullptr)},
                     {"code", code.text},
                     {"error", Shortened(error, kMaxErrorText)}});
}

std::string CallbackMessage(const std::string& page, const std::string& handle, const json& args) {
    return Text(json{{"type", "callback"}, {"page", page}, {"callback", handle}, {"args", args}});
}

std::string DisplayClosedMessage(const std::string& page) {
    return Text(json{{"type", "displayClosed"}, {"page", page}});
}
