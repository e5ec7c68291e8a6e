#pragma once
// The origin name of a page address: scheme, user part, host and port, with
// the first "://" and then the first ":" each replaced by "_", so that it can
// name a folder. Pure text; the token files apply it to a binding domain too.
#include <string>

namespace OrvexWebAPI {

// Changes text in place, e.g. "https://bank.example:8443/login?x" becomes
// "https_bank.example_8443"; a text without "://" only has its first ":"
// replaced.
void NormaliseUrl(std::string& text);

}  // namespace OrvexWebAPI
