#pragma once
// The updater's two marker files in the base folder, read here and written
// by the separate updater.
#include "script/JSObject.h"

namespace OrvexWebAPI {

// Whether the last-update time in "lastUpdate" + platformName is two days
// old or more, or cannot be read. Never throws. The time read is kept while
// the file's size and times vouch for it (UpdateTimeCache.h), so an updater
// run takes effect at the next call without a read on every call.
bool IsUpdateOverdue(const char* platformName) noexcept;

// The work of isUpdaterPromptRequired: "promptRequired" is true while the
// opt-in marker "updater\update_optin_time" cannot be opened.
void IsUpdaterPromptRequired(JSObject& result);

}  // namespace OrvexWebAPI
