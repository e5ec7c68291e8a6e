/*
 * Works on the text alone: takes what stands between the scheme and the first delimiter, without
 * checking that either is well formed.
 */
#include "PageOrigin.h"

#include <cstddef>

namespace {

std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::string PageOrigin(const std::string& url) {
    const std::size_t mark = url.find("://");
    if (mark == std::string::npos || mark == 0) return {};
    const std::size_t start = mark + 3;
    // Browsers end the authority at a backslash too.
    const std::size_t end = url.find_first_of("/\\?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // User information may itself hold an "@", so the last one counts: "u@v@Host:81" leaves
    // "Host:81".
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    if (authority.empty()) return {};
    return Lowered(url.substr(0, mark)) + "://" + Lowered(authority);
}
