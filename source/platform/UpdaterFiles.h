#pragma once
// The names of the updater's two marker files in the base folder: the
// updater writes them, the control reads them.
namespace OrvexWebAPI {

// The platform name the control gives its adapters in a browser page; the
// updater's last-update file of the agent adapter is named after it.
constexpr char kPagePlatformName[] = "win32-ie";
// Followed by the agent adapter's platform name: the time of the updater's
// last run, in seconds since 1970, as decimal text.
constexpr char kLastUpdatePrefix[] = "lastUpdate";
// Present once the user opted in to the updater; its content is never read.
constexpr char kOptInMarker[] = "updater\\update_optin_time";
constexpr char kOptInFolder[] = "updater";

}  // namespace OrvexWebAPI
