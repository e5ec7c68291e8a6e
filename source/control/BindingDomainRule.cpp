#include "control/BindingDomainRule.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "agent/TokenNameText.h"
#include "control/NormaliseUrl.h"

namespace OrvexWebAPI {

namespace {
constexpr std::string_view kSchemeMark = "://";

struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

bool IsLabel(std::string_view label) {
    return !label.empty() && IsLetterOrDigit(label.front()) && IsLetterOrDigit(label.back()) &&
           std::all_of(label.begin(), label.end(), [](char c) { return IsLetterOrDigit(c) || c == '-'; });
}

// A domain name of labels; one whose last label is a number is an IPv4
// address as URL parsers read it.
bool IsDomainName(std::string_view host) {
    std::string_view::size_type start = 0;
    for (;;) {
        const std::string_view::size_type dot = host.find('.', start);
        const std::string_view label = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (!IsLabel(label)) return false;
        if (dot == std::string_view::npos) return !AllDigits(label);
        start = dot + 1;
    }
}

// The parts of an address whose host is a domain name; none for any other.
std::optional<Origin> DomainOriginOf(const std::string& address) {
    const std::string::size_type mark = address.find(kSchemeMark);
    if (mark == std::string::npos || mark == 0) return std::nullopt;
    const std::string::size_type start = mark + kSchemeMark.size();
    const std::string authority = address.substr(start, address.find('/', start) - start);
    const std::string::size_type colon = authority.find(':');
    Origin origin{address.substr(0, mark), authority.substr(0, colon),
                  colon == std::string::npos ? std::string() : authority.substr(colon + 1)};
    if (!IsDomainName(origin.host) || !AllDigits(origin.port)) return std::nullopt;
    if (colon != std::string::npos && origin.port.empty()) return std::nullopt;
    return origin;
}

std::string FolderOf(const std::string& address) {
    std::string folder = address;
    NormaliseUrl(folder);
    return folder;
}

// The folders of the origins with the page's scheme and port whose hosts are
// the parent domains of the page's host of two labels or more.
std::vector<std::string> ParentFolders(const Origin& page) {
    std::vector<std::string> folders;
    const std::string port = page.port.empty() ? std::string() : ":" + page.port;
    for (std::string::size_type dot = page.host.find('.'); dot != std::string::npos;
         dot = page.host.find('.', dot + 1)) {
        const std::string parent = page.host.substr(dot + 1);
        if (parent.find('.') == std::string::npos) break;
        folders.push_back(FolderOf(page.scheme + std::string(kSchemeMark) + parent + port));
    }
    return folders;
}
}  // namespace

bool MayBindDomain(const std::string& pageAddress, const std::string& bindingDomain) {
    const std::string named = FolderOf(bindingDomain);
    if (NameTheSameFolder(named, FolderOf(pageAddress))) return true;
    const std::optional<Origin> page = DomainOriginOf(pageAddress);
    if (!page) return false;
    const std::vector<std::string> parents = ParentFolders(*page);
    return std::any_of(parents.begin(), parents.end(),
                       [&](const std::string& folder) { return NameTheSameFolder(named, folder); });
}

}  // namespace OrvexWebAPI
