// zorhost: runs one page script against the control the way a browser hosts
// it. Exit status 0, 1 after a script error, 2 when the host fails, or the
// page's own host.exit code.
#include <exception>
#include <string>
#include <vector>

#include "ConsoleText.h"
#include "HostError.h"
#include "HostOptions.h"
#include "PageRun.h"

namespace {

constexpr int kHostFailed = 2;

}  // namespace

int wmain(int argc, wchar_t** argv) {
    PrepareConsole();
    try {
        const HostOptions options = ParseHostOptions(std::vector<std::wstring>(argv + 1, argv + argc));
        if (options.help) {
            WriteOutLine(kHostUsage);
            return 0;
        }
        return RunPage(options);
    } catch (const HostError& error) {
        WriteErrLine(L"zorhost: " + error.message);
        return kHostFailed;
    } catch (const std::exception& error) {
        const std::string what = error.what();
        WriteErrLine(L"zorhost: " + std::wstring(what.begin(), what.end()));
        return kHostFailed;
    }
}
