#pragma once
// Messages to the browser stay within its limit: one over it would end the
// connection, so an error that names the size goes instead.
#include <cstdint>
#include <optional>
#include <string>

// `message` when the browser takes it; otherwise the error for `id` that
// stands in for it, saying that `what` was too large.
std::string WithinOutputLimit(std::string message, const std::optional<std::int64_t>& id, const std::string& what);
