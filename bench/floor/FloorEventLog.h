#pragma once
// The debug lines an agent event is due, always written, whatever the log
// setting: two on the thread that calls back and posts, two around the
// delivery on the page's thread. The floor writes them as the control does.
#include "platform/DebugLog.h"

inline constexpr char kEventCalledBack[] = "CallbackEvent";
inline constexpr char kEventPosted[] = "CallbackEvent Exit";
inline constexpr char kDeliveryEntered[] = "PostMessage Enter";
inline constexpr char kDeliveryLeft[] = "PostMessage Exit";

inline void LogEventLine(const char* line) { OrvexWebAPI::DebugLog(true, "pTAV:EventTemplate", "%s\n", line); }
