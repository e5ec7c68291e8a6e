#pragma once
// The two diagnostic channels. Both take printf-style formats with the
// conversions of the platform's C runtime ("%s", "%d", "%p", "%ls", ...).

#if defined(__MINGW32__)
#define ZOR_LOG_FORMAT(format_index, first_arg) __attribute__((format(ms_printf, format_index, first_arg)))
#elif defined(__GNUC__)
#define ZOR_LOG_FORMAT(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))
#else
#define ZOR_LOG_FORMAT(format_index, first_arg)
#endif

namespace OrvexWebAPI {

// When enabled, writes "[<thread id>] [<tag>] " and the formatted message as
// one debug-output line; no line feed is added. A message longer than the
// 2048-byte line allows is cut to fit. Never throws, never allocates.
void DebugLog(bool enabled, const char* tag, const char* format, ...) ZOR_LOG_FORMAT(3, 4);

// Marks a step or failure worth noting; writes nothing and costs nothing
// beyond its arguments.
ZOR_LOG_FORMAT(1, 2) inline void DevTrace(const char* /*format*/, ...) {}

}  // namespace OrvexWebAPI
