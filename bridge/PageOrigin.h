#pragma once
// The origin of a page address as a user reads it: scheme://host[:port],
// lower case, without user information, path, query or fragment.
#include <string>

// Empty when the address has no "scheme://authority".
std::string PageOrigin(const std::string& url);
