/*
 * Turns the argument list into HostOptions in one pass from left to right. ArgReader keeps the
 * position, and ParseHostOptions matches each argument against the known options, fetching a value
 * through ValueOf where one is needed. Rules that involve several arguments are checked after the
 * loop, so they hold in whatever order the options come. A repeated option replaces the earlier
 * value, except --include, which adds to a list.
 */
#include "HostOptions.h"

#include <cerrno>
#include <cwchar>

#include "HostError.h"

const wchar_t kHostUsage[] =
    L"usage: zorhost [options] PAGE.js\n"
    L"  --include FILE   run FILE before the page (repeatable, in order)\n"
    L"  --url URL        the page address the control's site reports\n"
    L"  --dll PATH       create the control from this DLL (default: the built zorActiveX.dll)\n"
    L"  --registered     create the control through its registered class instead\n"
    L"  --pump MS        pump messages for MS milliseconds after the page ran (default 0)\n"
    L"  --window         show the host window (default)\n"
    L"  --no-window      keep the host window hidden\n"
    L"  --help           this text\n";

namespace {

// Keeps a reference to the list, which must outlive the reader. The strings it returns are
// elements of that list, so `arg` in the loop below stays valid after ValueOf has moved on.
class ArgReader {
public:
    explicit ArgReader(const std::vector<std::wstring>& args) : args_(args) {}
    bool Done() const { return next_ >= args_.size(); }
    const std::wstring& Next() { return args_[next_++]; }
    // Takes the next argument whatever it looks like: --url --window makes --window the URL.
    const std::wstring& ValueOf(const std::wstring& option) {
        if (Done()) throw HostError{option + L" needs a value"};
        return Next();
    }

private:
    const std::vector<std::wstring>& args_;
    size_t next_ = 0;
};

unsigned long ParseMilliseconds(const std::wstring& option, const std::wstring& text) {
    wchar_t* end = nullptr;
    // wcstoull sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    const unsigned long long value = std::wcstoull(text.c_str(), &end, 10);
    // Empty text needs its own test, since it parses as 0 with `end` at the closing null. 250
    // passes, 250ms stops at the m and is refused, and 86400001 is above the limit of one day.
    if (text.empty() || text[0] == L'-' || *end != L'\0' || errno != 0 || value > 86400000ULL)
        throw HostError{option + L" needs a number of milliseconds, not \"" + text + L"\""};
    return static_cast<unsigned long>(value);
}

}  // namespace

HostOptions ParseHostOptions(const std::vector<std::wstring>& args) {
    HostOptions options;
    ArgReader reader(args);
    bool havePage = false;
    while (!reader.Done()) {
        const std::wstring& arg = reader.Next();
        if (arg == L"--include") {
            options.includes.push_back(reader.ValueOf(arg));
        } else if (arg == L"--url") {
            options.url = reader.ValueOf(arg);
        } else if (arg == L"--dll") {
            options.dll = reader.ValueOf(arg);
        } else if (arg == L"--registered") {
            options.registered = true;
        } else if (arg == L"--pump") {
            options.pumpMs = ParseMilliseconds(arg, reader.ValueOf(arg));
        } else if (arg == L"--window") {
            options.showWindow = true;
        } else if (arg == L"--no-window") {
            options.showWindow = false;
        } else if (arg == L"--help" || arg == L"-h") {
            options.help = true;
        } else if (arg.size() > 1 && arg[0] == L'-') {
            // A lone "-" does not come here; it is taken as the page name.
            throw HostError{L"unknown option " + arg};
        } else if (havePage) {
            throw HostError{L"more than one page given: " + options.page + L" and " + arg};
        } else {
            options.page = arg;
            havePage = true;
        }
    }
    // Help is answered before the checks below, so it needs no page. A bad option elsewhere on the
    // line has already thrown in the loop.
    if (options.help) return options;
    if (!havePage) throw HostError{L"no page given"};
    if (options.registered && options.dll) throw HostError{L"--dll and --registered exclude each other"};
    return options;
}
