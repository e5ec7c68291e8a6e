#pragma once
// Whether a page address is a secure context, the only pages the control is
// offered to: https, and http on this machine's loopback names. A token bound
// to a plain-http origin elsewhere could be used by anyone on the way.
#include <string>

bool IsSecureContextUrl(const std::string& url);
