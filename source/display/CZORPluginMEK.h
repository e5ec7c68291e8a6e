#pragma once
// CZORPluginMEK: the control's adapter over the secure-display library. It
// loads the library from the install folder once, when it is made, and binds
// all of its entry points or none.
#include <windows.h>

#include <cstdint>
#include <string>

#include "display/DisplayEntryPoints.h"
#include "framework/Owners.h"

namespace OrvexWebAPI {

class CZORPluginMEK {
public:
    // Never fails: a library that cannot be found, loaded or fully bound
    // leaves the adapter without one.
    explicit CZORPluginMEK(const char* platformTag);
    CZORPluginMEK(const CZORPluginMEK&) = delete;
    CZORPluginMEK& operator=(const CZORPluginMEK&) = delete;

    // Releases the library and forgets its entry points; clears the
    // initialised flag.
    void Unload();

    const std::string& PlatformTag() const { return platform_tag_; }
    bool LibraryLoaded() const { return static_cast<bool>(library_); }
    bool Initialised() const { return initialised_ != 0; }
    bool ImageActive() const { return image_active_ != 0; }
    const DisplayEntryPoints& EntryPoints() const { return entry_points_; }

private:
    void Load();

    std::string platform_tag_;
    UniqueModule library_;
    uint8_t initialised_ = 0;
    uint8_t image_active_ = 0;
    DisplayEntryPoints entry_points_;
};

}  // namespace OrvexWebAPI
