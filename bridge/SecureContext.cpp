/*
 * Decides from the text of a URL alone whether it names a secure context, with no lookup of the
 * name. The check rejects blanks and control bytes, splits off the scheme, cuts the host out of
 * the authority and then needs https, or http with a loopback host. Whatever cannot be parsed
 * counts as not secure.
 */
#include "SecureContext.h"

#include <cstddef>

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The host of an absolute URL that has an authority ("scheme://..."): after
// any user information, before the port. Browsers end the authority at a
// backslash too, so "http://evil.example\@localhost/" is evil.example's.
bool HostOf(const std::string& url, std::size_t authorityStart, std::string& host) {
    const std::size_t end = url.find_first_of("/\\?#", authorityStart);
    std::string authority =
        url.substr(authorityStart, end == std::string::npos ? std::string::npos : end - authorityStart);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
        // The brackets stay on, since an IPv6 host is full of colons and IsLoopbackHost compares
        // with "[::1]".
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    return !host.empty();
}

bool IsDecimalOctet(const std::string& text) {
    if (text.empty() || text.size() > 3) return false;
    // "010" is refused: some parsers read a leading zero as octal, which would make it 8.
    if (text.size() > 1 && text[0] == '0') return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= 255;
}

// 127.x.y.z in the dotted-decimal form browsers write it in.
bool IsLoopbackV4(const std::string& host) {
    std::size_t start = 0;
    int parts = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
        const std::string part = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!IsDecimalOctet(part)) return false;
        if (parts == 0 && part != "127") return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // "127.1" ends the loop with two parts and is refused.
    return parts == 4;
}

bool IsLoopbackHost(const std::string& host) { return host == "localhost" || host == "[::1]" || IsLoopbackV4(host); }

}  // namespace

bool IsSecureContextUrl(const std::string& url) {
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    const std::size_t mark = url.find("://");
    if (mark == std::string::npos) return false;
    const std::string scheme = Lowered(url.substr(0, mark));
    std::string host;
    if (!HostOf(url, mark + 3, host)) return false;
    if (scheme == "https") return true;
    return scheme == "http" && IsLoopbackHost(Lowered(host));
}
