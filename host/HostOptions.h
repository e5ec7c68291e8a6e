#pragma once
// The command line of zorhost.
#include <optional>
#include <string>
#include <vector>

struct HostOptions {
    std::wstring page;
    std::vector<std::wstring> includes;
    std::optional<std::wstring> dll;
    bool registered = false;
    std::optional<std::wstring> url;
    unsigned long pumpMs = 0;
    bool showWindow = true;
    bool help = false;
};

// The arguments after the program name; a HostError names a bad option.
HostOptions ParseHostOptions(const std::vector<std::wstring>& args);

extern const wchar_t kHostUsage[];
