#pragma once
// Who owns the device maker's install-folder setting while the packages come
// and go. The setting belongs to the device software; the control's package
// writes a default only where there is none and takes back only that default,
// and the simulated devices' package sets it while installed and gives back
// what was there before. Each package records what it did in a key of its own,
// so that any order of installs and removals leaves the setting as its owner
// left it, and the machine hive as it was once both are gone.
#include <windows.h>

#include <string>

namespace OrvexWebAPI::SettingOwners {

constexpr wchar_t kSettingKey[] = L"Software\\Orvex\\Services\\ZOR";
constexpr wchar_t kSettingValue[] = L"FILELOCALE";
// The control's record: present while the default it wrote is its own.
constexpr wchar_t kControlRecord[] = L"Software\\Orvex\\Web API\\Setting defaults";
// The simulated devices' record: present while they are installed.
constexpr wchar_t kDevicesRecord[] = L"Software\\Orvex\\Web API\\Simulated devices";

// Each answers ERROR_SUCCESS or the registry's error.
// The control's package installed, `folder` its default.
LONG ClaimDefault(const std::wstring& folder);
// The control's package removed.
LONG ReleaseDefault();
// The simulated devices' package installed in `folder`.
LONG SetForDevices(const std::wstring& folder);
// The simulated devices' package removed.
LONG GiveBack();

}  // namespace OrvexWebAPI::SettingOwners
