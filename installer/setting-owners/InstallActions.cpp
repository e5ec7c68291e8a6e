// The packages' deferred install actions. An install that cannot record or
// write the setting fails, leaving nothing of its own behind; a removal that
// cannot take it back says so in the installer's log and goes on, since a
// package that cannot be removed helps nobody.
#include "SettingOwners.h"

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>
#include <vector>

namespace {

using namespace OrvexWebAPI;

// A deferred action's only input: the property of its own name, set by the package before the script runs.
std::wstring ActionData(MSIHANDLE install) {
    DWORD length = 0;
    wchar_t none[1] = L"";
    if (MsiGetPropertyW(install, L"CustomActionData", none, &length) != ERROR_MORE_DATA) return std::wstring();
    std::vector<wchar_t> text(length + 1);
    length = static_cast<DWORD>(text.size());
    if (MsiGetPropertyW(install, L"CustomActionData", text.data(), &length) != ERROR_SUCCESS) return std::wstring();
    return std::wstring(text.data(), length);
}

void Log(MSIHANDLE install, const wchar_t* action, LONG status) {
    PMSIHANDLE record = MsiCreateRecord(1);
    const std::wstring text = std::wstring(action) + L": the install-folder setting: error " + std::to_wstring(status);
    MsiRecordSetStringW(record, 0, text.c_str());
    MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
}

UINT Installing(MSIHANDLE install, const wchar_t* action, LONG (*change)(const std::wstring&)) {
    const std::wstring folder = ActionData(install);
    const LONG status = folder.empty() ? ERROR_INVALID_DATA : change(folder);
    if (status == ERROR_SUCCESS) return ERROR_SUCCESS;
    Log(install, action, status);
    return ERROR_INSTALL_FAILURE;
}

UINT Removing(MSIHANDLE install, const wchar_t* action, LONG (*change)()) {
    const LONG status = change();
    if (status != ERROR_SUCCESS) Log(install, action, status);
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

UINT __stdcall ClaimDefaultSetting(MSIHANDLE install) {
    return Installing(install, L"ClaimDefaultSetting", SettingOwners::ClaimDefault);
}

UINT __stdcall ReleaseDefaultSetting(MSIHANDLE install) {
    return Removing(install, L"ReleaseDefaultSetting", SettingOwners::ReleaseDefault);
}

UINT __stdcall SetDevicesSetting(MSIHANDLE install) {
    return Installing(install, L"SetDevicesSetting", SettingOwners::SetForDevices);
}

UINT __stdcall GiveBackSetting(MSIHANDLE install) {
    return Removing(install, L"GiveBackSetting", SettingOwners::GiveBack);
}

}  // extern "C"
