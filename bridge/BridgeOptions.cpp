/*
 * Reads the arguments from left to right into a BridgeOptions and throws a HostError at the first
 * one it cannot accept.
 */
#include "BridgeOptions.h"

#include "HostError.h"

const wchar_t kBridgeUsage[] =
    L"usage: zorbridge [options]\n"
    L"A native-messaging host: a browser starts it and speaks to it on standard input and output.\n"
    L"  --dll PATH       create the control from this DLL (default: zorActiveX.dll beside this program,\n"
    L"                   else the built one)\n"
    L"  --registered     create the control through its registered class instead\n"
    L"  --help           this text\n";

namespace {

// Starting at position 0, rfind can match only at the front, which makes this a prefix test.
bool IsBrowserOption(const std::wstring& arg) { return arg.rfind(L"--parent-window=", 0) == 0; }

}  // namespace

BridgeOptions ParseBridgeOptions(const std::vector<std::wstring>& args) {
    BridgeOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        if (arg == L"--dll") {
            if (i + 1 == args.size()) throw HostError{L"--dll needs a value"};
            // The next argument is the path whatever it looks like: "--dll --help" names a DLL
            // "--help". When --dll is repeated, the last path wins.
            options.dll = args[++i];
        } else if (arg == L"--registered") {
            options.registered = true;
        } else if (arg == L"--help" || arg == L"-h") {
            options.help = true;
        } else if (arg.size() > 1 && arg[0] == L'-' && !IsBrowserOption(arg)) {
            // Only arguments that begin with a dash can be unknown. Others, and a lone "-", pass
            // without effect.
            throw HostError{L"unknown option " + arg};
        }
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (options.registered && options.dll) throw HostError{L"--dll and --registered exclude each other"};
    return options;
}
