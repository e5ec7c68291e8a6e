#pragma once
// When the host's window is on the screen: while the page has a display
// session, so that the user sees the pad the display draws in it and can
// press on it. Decided from each answered call alone.
#include <string>

#include <nlohmann/json.hpp>

enum class DisplayWindowChange { Keep, Show, Hide };

// What the answer `answer` of `method` does to the window.
DisplayWindowChange DisplayWindowChangeAfter(const std::string& method, const nlohmann::json& answer);
