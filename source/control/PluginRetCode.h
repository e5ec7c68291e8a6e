#pragma once
// The control's verdicts as script reads them in "pluginRetCode", and the
// names of the properties every result object shares.
#include <cstdint>

namespace OrvexWebAPI {
namespace RetCode {

constexpr int32_t Success = 0;
constexpr int32_t LibraryNotLoaded = 10;
constexpr int32_t EntryPointMissing = 11;
constexpr int32_t InvalidArgument = 12;
constexpr int32_t Unexpected = 13;
constexpr int32_t OutOfMemory = 14;
constexpr int32_t AppletNotWritten = 15;
constexpr int32_t DisplayEventsFailed = 16;
constexpr int32_t UpdateOverdue = 17;
constexpr int32_t TokenExists = 18;
constexpr int32_t TokenNameNotAllowed = 19;
constexpr int32_t TokenMissing = 20;
constexpr int32_t TokenNotCreated = 21;
constexpr int32_t AgentEventsFailed = 22;

}  // namespace RetCode

constexpr const char kPluginRetCode[] = "pluginRetCode";
constexpr const char kFnRetCode[] = "fnRetCode";

}  // namespace OrvexWebAPI
