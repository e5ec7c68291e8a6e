#pragma once
// The messages between the browser and the host, as JSON objects:
//   in:  {"type":"open","page","url"}, {"type":"call","id","method","args"}, {"type":"close"};
//        an argument {"number":"NaN"|"Infinity"|"-Infinity"} is that double
//   out: {"type":"opened","page"}, {"type":"result","id","value"},
//        {"type":"error","id","code","error"}, {"type":"callback","page","callback","args"},
//        {"type":"displayClosed","page"}
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "ErrorCodes.h"

// A page function handed to a method: the content script's handle for it.
struct CallbackHandle {
    std::string handle;
};

using Argument = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, CallbackHandle>;

struct OpenRequest {
    std::string page;
    std::string url;
};

struct CallRequest {
    std::int64_t id;
    std::string method;
    std::vector<Argument> args;
};

struct CloseRequest {};

// A message that cannot be handled; `id` when it named one.
struct BadRequest {
    std::optional<std::int64_t> id;
    ErrorCode code;
    std::string error;
};

using Request = std::variant<OpenRequest, CallRequest, CloseRequest, BadRequest>;

// Never throws for any bytes but std::bad_alloc.
Request ParseRequest(const std::string& frame);

std::string OpenedMessage(const std::string& page);
std::string ResultMessage(std::int64_t id, const nlohmann::json& value);
std::string ErrorMessage(const std::optional<std::int64_t>& id, ErrorCode code, const std::string& error);
std::string CallbackMessage(const std::string& page, const std::string& handle, const nlohmann::json& args);
// The user closed the display window, which ended the page's display session.
std::string DisplayClosedMessage(const std::string& page);
