/*
 * Points this process's HKEY_CLASSES_ROOT at the user's classes key and puts it back on
 * destruction. The flag applied_ ties the two together: only a successful Apply makes the
 * destructor undo anything.
 */
#include "module/UserClassesOverride.h"

#include "framework/Owners.h"

namespace OrvexWebAPI {

UserClassesOverride::~UserClassesOverride() {
    if (applied_) RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
}

HRESULT UserClassesOverride::Apply() {
    // A repeated call succeeds without opening the key or overriding again.
    if (applied_) return S_OK;
    UniqueHKey userClasses;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, userClasses.put(), nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    // The system keeps its own handle; ours closes with the owner.
    status = RegOverridePredefKey(HKEY_CLASSES_ROOT, userClasses.get());
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    // Set last, so that after either failure above the destructor leaves the root alone.
    applied_ = true;
    return S_OK;
}

}  // namespace OrvexWebAPI
