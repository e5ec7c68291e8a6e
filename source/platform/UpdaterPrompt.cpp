#include "platform/UpdaterPrompt.h"

#include <time.h>

#include <fstream>
#include <string>

#include "control/PluginRetCode.h"
#include "platform/Storage.h"
#include "platform/UpdateTime.h"

namespace OrvexWebAPI {

namespace {
constexpr char kLastUpdatePrefix[] = "lastUpdate";
constexpr char kOptInMarker[] = "updater\\update_optin_time";
constexpr char kPromptRequired[] = "promptRequired";

// The marker files are the updater's, not the control's: they are opened
// directly, outside the storage operations.
bool OptInMarkerOpens() {
    std::ifstream marker(Platform::GetBasePath() + kOptInMarker);
    return marker.is_open();
}
}  // namespace

bool IsUpdateOverdue(const char* platformName) noexcept {
    if (platformName == nullptr) return true;
    try {
        std::ifstream file(Platform::GetBasePath() + kLastUpdatePrefix + platformName);
        if (!file.is_open()) return true;
        return IsOverdueAt(_time64(nullptr), ReadUpdateTime(file));
    } catch (...) {
        return true;
    }
}

void IsUpdaterPromptRequired(JSObject& result) {
    try {
        const bool optedIn = OptInMarkerOpens();
        result.Property(kPluginRetCode) = JSObject(RetCode::Success);
        result.Property(kFnRetCode) = JSObject(0);
        result.Property(kPromptRequired) = JSObject(!optedIn);
    } catch (...) {
        result.Property(kPluginRetCode) = JSObject(RetCode::Unexpected);
        result.Property(kPromptRequired) = JSObject(false);
    }
}

}  // namespace OrvexWebAPI
