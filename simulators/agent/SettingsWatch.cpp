#include "SettingsWatch.h"

#include <windows.h>

namespace {

std::wstring ParentOf(const std::wstring& path) {
    const size_t separator = path.rfind(L'\\');
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// The empty path is HKEY_CURRENT_USER itself, which always exists.
bool OpenToWatch(const std::wstring& path, OrvexWebAPI::UniqueHKey& key) {
    return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_NOTIFY, key.put()) == ERROR_SUCCESS;
}

// Exports also run on threads that end; a watch must outlive the thread that
// set it.
bool Notify(HKEY key, bool subtree, DWORD filter, HANDLE event) {
    return RegNotifyChangeKeyValue(key, subtree ? TRUE : FALSE, filter | REG_NOTIFY_THREAD_AGNOSTIC, event, TRUE) ==
           ERROR_SUCCESS;
}

}  // namespace

// A watched key that is deleted need not signal (under Wine it does not), so
// its deletion is watched for on the key above it. A settings key that does
// not exist yet is watched for below its nearest existing ancestor, with
// everything under that.
void SettingsWatch::Arm(const std::wstring& keyPath) {
    armed_ = false;
    watched_.reset();
    above_.reset();
    if (!changed_) {
        changed_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!changed_) return;
    } else if (!ResetEvent(changed_.get())) {
        return;
    }
    std::wstring path = keyPath;
    while (!OpenToWatch(path, watched_)) {
        if (path.empty()) return;
        path = ParentOf(path);
    }
    const bool exists = path == keyPath;
    if (!Notify(watched_.get(), !exists, exists ? REG_NOTIFY_CHANGE_LAST_SET : REG_NOTIFY_CHANGE_NAME, changed_.get()))
        return;
    if (!path.empty() &&
        (!OpenToWatch(ParentOf(path), above_) || !Notify(above_.get(), false, REG_NOTIFY_CHANGE_NAME, changed_.get())))
        return;
    armed_ = true;
}

bool SettingsWatch::Changed() const { return !armed_ || WaitForSingleObject(changed_.get(), 0) != WAIT_TIMEOUT; }
