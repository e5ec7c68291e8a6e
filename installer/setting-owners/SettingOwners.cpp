#include "SettingOwners.h"

#include "RegistryKeys.h"

#include <optional>
#include <string_view>

namespace OrvexWebAPI::SettingOwners {
namespace {

using namespace InstallRegistry;

// In both records: the value the package wrote, and how many levels of the
// setting's key path it made (taken back with the value, when they are empty).
constexpr wchar_t kWritten[] = L"FILELOCALE";
constexpr wchar_t kSettingLevels[] = L"Created levels";
// In the record's own key: how many levels of its path, itself included, the record made.
constexpr wchar_t kRecordLevels[] = L"Created record levels";
// The devices' record only: the value they replaced, absent when there was none.
constexpr wchar_t kPrevious[] = L"Previous FILELOCALE";

struct Record {
    std::wstring written;
    std::optional<std::wstring> previous;
    DWORD settingLevels = 0;
    DWORD recordLevels = 0;
};

std::optional<Record> ReadRecord(const wchar_t* path) {
    std::optional<std::wstring> written = ReadText(path, kWritten);
    if (!written) return std::nullopt;
    Record record;
    record.written = *written;
    record.previous = ReadText(path, kPrevious);
    record.settingLevels = ReadNumber(path, kSettingLevels).value_or(0);
    record.recordLevels = ReadNumber(path, kRecordLevels).value_or(0);
    return record;
}

LONG WriteRecord(const wchar_t* path, const Record& record) {
    DWORD created = 0;
    LONG status = CreatePath(path, &created);
    // A record written again (an upgrade's) keeps the count of levels its first writing made.
    const DWORD recordLevels = ReadNumber(path, kRecordLevels).value_or(created);
    if (status == ERROR_SUCCESS) status = WriteText(path, kWritten, record.written);
    if (status == ERROR_SUCCESS) status = WriteNumber(path, kSettingLevels, record.settingLevels);
    if (status == ERROR_SUCCESS) status = WriteNumber(path, kRecordLevels, recordLevels);
    if (status == ERROR_SUCCESS)
        status = record.previous ? WriteText(path, kPrevious, *record.previous) : DeleteValue(path, kPrevious);
    return status;
}

const wchar_t* OtherRecord(const wchar_t* path) {
    return std::wstring_view(path) == kControlRecord ? kDevicesRecord : kControlRecord;
}

// The records are siblings: while one stays, it takes over the levels above them that the other made.
void RemoveRecord(const wchar_t* path, const Record& record) {
    for (const wchar_t* name : {kWritten, kPrevious, kSettingLevels, kRecordLevels}) DeleteValue(path, name);
    const DWORD parentLevels = record.recordLevels > 0 ? record.recordLevels - 1 : 0;
    const wchar_t* other = OtherRecord(path);
    if (ReadRecord(other)) {
        const DWORD otherLevels = ReadNumber(other, kRecordLevels).value_or(1);
        if (parentLevels + 1 > otherLevels) WriteNumber(other, kRecordLevels, parentLevels + 1);
        RemoveEmptyLevels(path, 1);
    } else {
        RemoveEmptyLevels(path, parentLevels + 1);
    }
}

// An install that could not set the value: its first record goes, with the levels of the setting's path it made.
void UndoFirstRecord(const wchar_t* path, DWORD settingLevels) {
    if (std::optional<Record> written = ReadRecord(path)) RemoveRecord(path, *written);
    RemoveEmptyLevels(kSettingKey, settingLevels);
}

LONG RemoveSetting(DWORD levels) {
    const LONG status = DeleteValue(kSettingKey, kSettingValue);
    if (status == ERROR_SUCCESS) RemoveEmptyLevels(kSettingKey, levels);
    return status;
}

}  // namespace

LONG ClaimDefault(const std::wstring& folder) {
    if (ReadText(kSettingKey, kSettingValue)) return ERROR_SUCCESS;
    Record record;
    record.written = folder;
    LONG status = CreatePath(kSettingKey, &record.settingLevels);
    // The record goes first: a setting that is written is never left without its owner's record.
    if (status == ERROR_SUCCESS) status = WriteRecord(kControlRecord, record);
    if (status == ERROR_SUCCESS) status = WriteText(kSettingKey, kSettingValue, folder);
    if (status != ERROR_SUCCESS) UndoFirstRecord(kControlRecord, record.settingLevels);
    return status;
}

LONG ReleaseDefault() {
    const std::optional<Record> record = ReadRecord(kControlRecord);
    if (!record) return ERROR_SUCCESS;
    LONG status = ERROR_SUCCESS;
    bool takeBack = false;
    if (std::optional<Record> devices = ReadRecord(kDevicesRecord)) {
        // The devices set the value over this default: with the control gone there is no default to give back
        // to, so the devices take it back as if they had made it.
        if (devices->previous && *devices->previous == record->written) {
            devices->previous.reset();
            devices->settingLevels = record->settingLevels;
            status = WriteRecord(kDevicesRecord, *devices);
        }
    } else {
        takeBack = ReadText(kSettingKey, kSettingValue) == record->written;
    }
    if (status != ERROR_SUCCESS) return status;
    RemoveRecord(kControlRecord, *record);
    return takeBack ? RemoveSetting(record->settingLevels) : ERROR_SUCCESS;
}

LONG SetForDevices(const std::wstring& folder) {
    Record record;
    const std::optional<Record> earlier = ReadRecord(kDevicesRecord);
    if (earlier) {
        // An upgrade: the earlier version's record still says what to give back.
        record = *earlier;
    } else {
        record.previous = ReadText(kSettingKey, kSettingValue);
        const LONG status = CreatePath(kSettingKey, &record.settingLevels);
        if (status != ERROR_SUCCESS) return status;
    }
    record.written = folder;
    LONG status = WriteRecord(kDevicesRecord, record);
    if (status == ERROR_SUCCESS) status = WriteText(kSettingKey, kSettingValue, folder);
    if (status != ERROR_SUCCESS && !earlier) UndoFirstRecord(kDevicesRecord, record.settingLevels);
    return status;
}

LONG GiveBack() {
    const std::optional<Record> record = ReadRecord(kDevicesRecord);
    if (!record) return ERROR_SUCCESS;
    RemoveRecord(kDevicesRecord, *record);
    // Someone set another value since (the device software itself, say): it is theirs now.
    if (ReadText(kSettingKey, kSettingValue) != record->written) return ERROR_SUCCESS;
    return record->previous ? WriteText(kSettingKey, kSettingValue, *record->previous)
                            : RemoveSetting(record->settingLevels);
}

}  // namespace OrvexWebAPI::SettingOwners
