#pragma once
// The host's one failure type: what went wrong, in words for the user.
#include <cstdio>
#include <string>

struct HostError {
    std::wstring message;
};

// "what (0x80004005)": a failed platform call with its status code.
inline HostError HostFailure(const std::wstring& what, unsigned long code) {
    wchar_t hex[16];
    std::swprintf(hex, sizeof hex / sizeof hex[0], L"0x%08lX", code);
    return HostError{what + L" (" + hex + L")"};
}
