#include "platform/DebugLog.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace OrvexWebAPI {

namespace {
constexpr int kLineBytes = 2048;
}

void DebugLog(bool enabled, const char* tag, const char* format, ...) {
    if (!enabled) return;
    char line[kLineBytes];
    // The C runtime's own formatter: it neither terminates nor reports the
    // length of a cut text, so the last byte is kept for the terminator.
    line[kLineBytes - 1] = '\0';
    const int prefix =
        _snprintf(line, kLineBytes - 1, "[%d] [%s] ", static_cast<int>(GetCurrentThreadId()), tag ? tag : "");
    if (prefix < 0) return;
    if (format != nullptr) {
        va_list arguments;
        va_start(arguments, format);
        _vsnprintf(line + prefix, kLineBytes - 1 - prefix, format, arguments);
        va_end(arguments);
    }
    OutputDebugStringA(line);
}

}  // namespace OrvexWebAPI
