#pragma once
// The command line of zorbridge. Browsers add arguments of their own (the
// calling extension's origin, a manifest path, "--parent-window=N"); those
// are accepted and not used: the browser has checked the caller already.
#include <optional>
#include <string>
#include <vector>

struct BridgeOptions {
    std::optional<std::wstring> dll;
    bool registered = false;
    bool help = false;
};

// The arguments after the program name; a HostError names a bad option.
BridgeOptions ParseBridgeOptions(const std::vector<std::wstring>& args);

extern const wchar_t kBridgeUsage[];
