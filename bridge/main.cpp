// zorbridge: the native-messaging host through which a browser page calls
// the control (README.md beside this file). Exit status 0 when the page
// closed or the input ended, 2 when the host cannot start.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "BridgeOptions.h"
#include "BridgeRun.h"
#include "HostError.h"
#include "StandardStreams.h"
#include "TextCodec.h"

namespace {

constexpr int kHostFailed = 2;

void WriteError(const std::wstring& line) { std::fprintf(stderr, "zorbridge: %s\n", ToUtf8(line).c_str()); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const FrameStreams streams = ClaimStandardStreams();
    try {
        const BridgeOptions options = ParseBridgeOptions(std::vector<std::wstring>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(ToUtf8(kBridgeUsage).c_str(), stderr);
            return 0;
        }
        return RunBridge(options, streams);
    } catch (const HostError& error) {
        WriteError(error.message);
        return kHostFailed;
    } catch (const std::exception& error) {
        const std::string what = error.what();
        WriteError(std::wstring(what.begin(), what.end()));
        return kHostFailed;
    }
}
