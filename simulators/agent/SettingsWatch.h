#pragma once
// Whether the settings key at a path may have changed since it was last read:
// a value of the key set or removed, the key made or deleted, also together
// with keys above it. A few other changes count too (a key beside it made or
// deleted); they only cost a read.

#include <string>

#include "framework/Owners.h"

class SettingsWatch {
public:
    // Starts watching keyPath (below HKEY_CURRENT_USER) afresh; call it before
    // reading, so that a change made meanwhile is not missed. When the
    // platform refuses to watch, Changed() answers true.
    void Arm(const std::wstring& keyPath);
    // Asks without waiting.
    bool Changed() const;

private:
    OrvexWebAPI::UniqueEvent changed_;
    // The settings key, or the nearest key above it that exists, and the key
    // above that one, where its deletion shows.
    OrvexWebAPI::UniqueHKey watched_;
    OrvexWebAPI::UniqueHKey above_;
    bool armed_ = false;
};
