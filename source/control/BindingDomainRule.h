#pragma once
// Which binding domain a page may name for a token besides its own origin:
// the rule browsers apply to the domain a page may set a cookie for and to
// the relying-party id it may claim. Pure text.
//
// The binding domain is judged by the folder it names once normalised
// (NormaliseUrl), letter case folded as the file system folds it. It must
// name the folder of an origin with the page's scheme and the page's port
// (none when the page's address has none), whose host is the page's own
// host or a parent domain of it at a label boundary with at least two
// labels (never a bare top-level label). Unlike cookies, the port is not
// ignored: another port of a host is another origin, maybe another server.
// A parent domain is only taken from a host of letters, digits and hyphens
// whose last label is not a number; an IP address host, a bracketed one or
// an address with a user part may name only its own origin.
#include <string>

namespace OrvexWebAPI {

// pageAddress: the page's address as its container names it;
// bindingDomain: the text script gave.
bool MayBindDomain(const std::string& pageAddress, const std::string& bindingDomain);

}  // namespace OrvexWebAPI
