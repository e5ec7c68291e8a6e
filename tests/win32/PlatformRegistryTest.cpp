// The settings readers and the install-folder procedure against the registry
// of the test prefix. Values live in a sub-key of the settings key that this
// program creates and removes, so the product's own values stay untouched.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Owners.h"
#include "platform/InstallPath.h"
#include "platform/Registry.h"

using namespace OrvexWebAPI;

namespace {

constexpr wchar_t kScratchName[] = L"PlatformServicesTest";
const std::wstring kScratchKey = std::wstring(kSettingsKey) + L"\\" + kScratchName;

// Gives the raw bytes a registry value would hold, with or without the terminator: "abc" is 8
// bytes with it and 6 without.
std::vector<BYTE> Wide(const std::wstring& text, bool terminated) {
    const size_t bytes = (text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t);
    const BYTE* begin = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(begin, begin + bytes);
}

// Copies the value in memory order, low byte first, which is how REG_DWORD is stored.
std::vector<BYTE> Dword(DWORD value) {
    const BYTE* begin = reinterpret_cast<const BYTE*>(&value);
    return std::vector<BYTE>(begin, begin + sizeof(value));
}

// The scratch key and the levels above it in one registry view; what was
// created is removed again, innermost first.
class ScratchKey {
public:
    // When any level fails, the key is reset and get() returns null. The constructor throws
    // nothing, so users have to check get() before relying on the key.
    explicit ScratchKey(REGSAM view) : view_(view) {
        // Created one level at a time, from the outside in. A single call for the deepest key
        // would create the missing parents too, but report only on the last one, and the
        // destructor could not tell which levels were there before.
        const wchar_t* const levels[] = {L"Software\\Orvex", L"Software\\Orvex\\Services", kSettingsKey,
                                         kScratchKey.c_str()};
        for (const wchar_t* level : levels) {
            DWORD disposition = 0;
            if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, level, 0, nullptr, 0, KEY_ALL_ACCESS | view_, nullptr, key_.put(),
                                &disposition) != ERROR_SUCCESS) {
                key_.reset();
                return;
            }
            // Comparing pointers is enough, since the last level is this very c_str(). The scratch
            // key is left out because the destructor always deletes it. Inserting at the front
            // turns the order round: if all three outer levels are new, the settings key comes
            // first and "Software\Orvex" last.
            if (disposition == REG_CREATED_NEW_KEY && level != kScratchKey.c_str())
                created_.insert(created_.begin(), level);
        }
    }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;
    ~ScratchKey() {
        // Closed before the deletion, because a registry key deleted while a handle is open goes
        // away only when that handle is closed.
        key_.reset();
        UniqueHKey settings;
        // RegDeleteTreeW takes no view argument, so the view comes in through the handle of the
        // parent, opened with view_.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_ALL_ACCESS | view_, settings.put()) == ERROR_SUCCESS)
            RegDeleteTreeW(settings.get(), kScratchName);
        for (const std::wstring& level : created_) {
            // RegDeleteKeyExW refuses a key with sub-keys but would delete one that still has
            // values, so emptiness is checked first. Going innermost first lets each parent become
            // empty before its turn.
            if (IsEmpty(level)) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, level.c_str(), view_, 0);
        }
    }
    HKEY get() const { return key_.get(); }

private:
    // Another program may have put something there meanwhile; that stays.
    bool IsEmpty(const std::wstring& level) const {
        UniqueHKey key;
        // A key that cannot be opened counts as not empty and is therefore left alone.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, level.c_str(), 0, KEY_READ | view_, key.put()) != ERROR_SUCCESS)
            return false;
        DWORD subKeys = 0;
        DWORD values = 0;
        return RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                                nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
               subKeys == 0 && values == 0;
    }

    // Combined with the access rights of each open, create and delete, so one object stays within
    // one view. Zero means the process's own view.
    REGSAM view_;
    UniqueHKey key_;
    // Only the outer levels that this object created, innermost first. Levels found in place are
    // not listed and so never removed.
    std::vector<std::wstring> created_;
};

// The scratch key in the view a 32-bit process sees.
class SettingsTest : public testing::Test {
protected:
    // The key is made while the fixture is constructed, before SetUp. If that failed, for instance
    // for lack of rights on HKEY_LOCAL_MACHINE, the fatal failure here keeps the test body from
    // running.
    void SetUp() override { ASSERT_NE(scratch_.get(), nullptr); }

    // Writes the bytes exactly as given, so a test can store data that does not fit its type, such
    // as text without a terminator. Storing again under the same name replaces both type and data.
    void Store(const wchar_t* name, DWORD type, const std::vector<BYTE>& data) {
        ASSERT_EQ(RegSetValueExW(scratch_.get(), name, 0, type, data.empty() ? nullptr : data.data(),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }

    // GoogleTest builds a new fixture for each test, so each one starts with a key of its own and
    // no values from the test before.
    ScratchKey scratch_{0};
};

TEST_F(SettingsTest, DwordReadsAnyValueOfAtMostFourBytes) {
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        int32_t expected;
    };
    // The size decides, not the type. Missing high bytes read as zero: 34 12 gives 0x1234, and no
    // bytes give 0. L"1" with its terminator is the four bytes 31 00 00 00, hence 0x31, while
    // L"12345" takes twelve bytes and fails. A stored 0xFFFFFFFF cannot be told from a failure,
    // since both read as -1.
    const Case cases[] = {
        {"DWORD 0", REG_DWORD, Dword(0), 0},
        {"DWORD 1", REG_DWORD, Dword(1), 1},
        {"DWORD -2", REG_DWORD, Dword(0xFFFFFFFEu), -2},
        {"two bytes", REG_BINARY, {0x34, 0x12}, 0x1234},
        {"one byte", REG_BINARY, {0x05}, 5},
        {"no bytes", REG_BINARY, {}, 0},
        {"string of four bytes", REG_SZ, Wide(L"1", true), 0x31},
        {"string of twelve bytes", REG_SZ, Wide(L"12345", true), -1},
        {"eight bytes", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(L"ZorPluginLogLevel", c.type, c.data);
        EXPECT_EQ(ZORRegistry::ReadRegDword(HKEY_LOCAL_MACHINE, kScratchKey.c_str(), L"ZorPluginLogLevel"), c.expected);
    }
}

TEST_F(SettingsTest, DwordFailuresReadAsMinusOne) {
    Store(L"Present", REG_DWORD, Dword(5));
    EXPECT_EQ(ZORRegistry::ReadRegDword(HKEY_LOCAL_MACHINE, kScratchKey.c_str(), L"Missing"), -1);
    EXPECT_EQ(ZORRegistry::ReadRegDword(HKEY_LOCAL_MACHINE, (kScratchKey + L"\\Missing").c_str(), L"Present"), -1);
    EXPECT_EQ(ZORRegistry::ReadRegDword(nullptr, kScratchKey.c_str(), L"Present"), -1);
    EXPECT_EQ(ZORRegistry::ReadRegDword(HKEY_LOCAL_MACHINE, nullptr, L"Present"), -1);
    EXPECT_EQ(ZORRegistry::ReadRegDword(HKEY_LOCAL_MACHINE, kScratchKey.c_str(), nullptr), -1);
    // Read last with correct arguments, to show that the value was there all along and the
    // failures above came from the arguments.
    EXPECT_EQ(ZORRegistry::ReadRegDword(HKEY_LOCAL_MACHINE, kScratchKey.c_str(), L"Present"), 5);
}

TEST_F(SettingsTest, StringReadsTextValuesTerminatedWithTheirCount) {
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        uint32_t capacity;
        int32_t result;
        std::wstring text;
    };
    // Capacity counts bytes, while the returned length counts characters without the terminator.
    // "abc" with its terminator fills 8 bytes exactly and gives 3. "abcd" stored without one also
    // has 8 bytes, but leaves no room to add the terminator, so it fails. Expandable strings come
    // back unexpanded.
    const Case cases[] = {
        {"folder", REG_SZ, Wide(L"C:\\Orvex\\", true), 512, 0, L"C:\\Orvex\\"},
        {"unexpanded", REG_EXPAND_SZ, Wide(L"%ProgramFiles%\\Orvex", true), 512, 0, L"%ProgramFiles%\\Orvex"},
        {"no terminator", REG_SZ, Wide(L"abc", false), 512, 0, L"abc"},
        {"no data", REG_SZ, {}, 512, 0, L""},
        {"exactly fitting", REG_SZ, Wide(L"abc", true), 8, 0, L"abc"},
        {"larger than the buffer", REG_SZ, Wide(L"abcdef", true), 8, -1, L""},
        {"no room for the terminator", REG_SZ, Wide(L"abcd", false), 8, -1, L""},
        {"DWORD", REG_DWORD, Dword(7), 512, -1, L""},
        {"binary", REG_BINARY, Wide(L"abc", true), 512, -1, L""},
        {"multi-string", REG_MULTI_SZ, Wide(std::wstring(L"a\0b\0", 4), true), 512, -1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(L"FILELOCALE", c.type, c.data);
        // Filled with a visible character, so a terminator that was not written would show up as
        // trailing "#" in the comparison.
        std::vector<wchar_t> buffer(256, L'#');
        // Goes in as the capacity in bytes and comes out as the length in characters, so it has to
        // be set again for every case.
        uint32_t length = c.capacity;
        ASSERT_EQ(
            ZORRegistry::ReadRegString(HKEY_LOCAL_MACHINE, kScratchKey.c_str(), L"FILELOCALE", buffer.data(), &length),
            c.result);
        // After a failure neither the buffer nor the length is looked at.
        if (c.result != 0) continue;
        EXPECT_EQ(std::wstring(buffer.data()), c.text);
        EXPECT_EQ(length, c.text.size());
    }
}

TEST_F(SettingsTest, StringFailsWithoutKeyValueOrArguments) {
    Store(L"FILELOCALE", REG_SZ, Wide(L"C:\\Orvex", true));
    wchar_t buffer[64];
    uint32_t length = sizeof(buffer);
    const wchar_t* key = kScratchKey.c_str();
    EXPECT_EQ(ZORRegistry::ReadRegString(HKEY_LOCAL_MACHINE, key, L"Missing", buffer, &length), -1);
    // Set again because the call before may have changed it; otherwise this failure could come
    // from a small capacity and not from the absent key.
    length = sizeof(buffer);
    EXPECT_EQ(ZORRegistry::ReadRegString(HKEY_LOCAL_MACHINE, (kScratchKey + L"\\Missing").c_str(), L"FILELOCALE",
                                         buffer, &length),
              -1);
    EXPECT_EQ(ZORRegistry::ReadRegString(HKEY_LOCAL_MACHINE, key, L"FILELOCALE", nullptr, &length), -1);
    EXPECT_EQ(ZORRegistry::ReadRegString(HKEY_LOCAL_MACHINE, key, L"FILELOCALE", buffer, nullptr), -1);
    EXPECT_EQ(ZORRegistry::ReadRegString(nullptr, key, L"FILELOCALE", buffer, &length), -1);
}

TEST_F(SettingsTest, ReadersSeeTheThirtyTwoBitView) {
    // A second key of the same path in the 64-bit view. Windows keeps HKEY_LOCAL_MACHINE\Software
    // apart for the two views, so this is a different key from the fixture's, with its own
    // cleanup.
    const ScratchKey wide(KEY_WOW64_64KEY);
    ASSERT_NE(wide.get(), nullptr);
    const DWORD value = 9;
    ASSERT_EQ(
        RegSetValueExW(wide.get(), L"OnlyIn64", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)),
        ERROR_SUCCESS);
    // The same path and name as just written, yet not found: the reader must not fall back to the
    // other view.
    EXPECT_EQ(ZORRegistry::ReadRegDword(HKEY_LOCAL_MACHINE, kScratchKey.c_str(), L"OnlyIn64"), -1);
}

TEST_F(SettingsTest, LibraryPathFromTheInstallFolder) {
    BOOL wow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    // The "Program Files (x86)" paths expected below hold only for a 32-bit process on 64-bit
    // Windows, so the test stops here otherwise.
    ASSERT_TRUE(wow64) << "the 64-bit prefix runs this program under WOW64";
    // These lengths lie around the limit of 255 characters. 250 plus the 8 of "\tav.dll" makes
    // 258, which is cut to 255. A folder of 255 leaves no room for any of the file name and comes
    // back alone. One of 256 is not read at all.
    const std::wstring folder250(250, L'f');
    const std::wstring folder255(255, L'f');
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        bool found;
        std::wstring path;
    };
    // Blanks and backslashes at the end are trimmed before the file name is joined on, so there is
    // exactly one separator. The Program Files rewrite works on literal text: a path already in
    // the x86 folder is not changed twice, and "%ProgramFiles%" is neither expanded nor rewritten.
    const Case cases[] = {
        {"Program Files", REG_SZ, Wide(L"C:\\Program Files\\Orvex\\ZOR\\", true), true,
         L"C:\\Program Files (x86)\\Orvex\\ZOR\\tav.dll"},
        {"Program Files (x86)", REG_SZ, Wide(L"C:\\Program Files (x86)\\Orvex", true), true,
         L"C:\\Program Files (x86)\\Orvex\\tav.dll"},
        {"trailing blanks and backslashes", REG_SZ, Wide(L"C:\\Orvex \\\\ ", true), true, L"C:\\Orvex\\tav.dll"},
        {"unexpanded", REG_EXPAND_SZ, Wide(L"%ProgramFiles%\\Orvex", true), true, L"%ProgramFiles%\\Orvex\\tav.dll"},
        {"250 characters", REG_SZ, Wide(folder250, true), true, (folder250 + L"\\tav.dll").substr(0, 255)},
        {"255 characters", REG_SZ, Wide(folder255, true), true, folder255},
        {"256 characters", REG_SZ, Wide(folder255 + L"f", true), false, L""},
        {"DWORD", REG_DWORD, Dword(1), false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(L"FILELOCALE", c.type, c.data);
        std::wstring path = L"unchanged";
        ASSERT_EQ(InstallLibraryPathFrom(HKEY_LOCAL_MACHINE, kScratchKey.c_str(), L"tav.dll", path), c.found);
        if (c.found) {
            EXPECT_EQ(path, c.path);
        }
    }
    // The last case left a DWORD under this name. Deleting it makes the final call meet an absent
    // value instead of one of the wrong type.
    RegDeleteValueW(scratch_.get(), L"FILELOCALE");
    std::wstring path;
    EXPECT_FALSE(InstallLibraryPathFrom(HKEY_LOCAL_MACHINE, kScratchKey.c_str(), L"tav.dll", path));
}

TEST(InstallPath, ResolveRewritesProgramFilesUnderWow64) {
    wchar_t buffer[64] = L"C:\\Program Files\\Orvex\\ ";
    // Here the length is in characters both ways, unlike the byte capacity of ReadRegString: 64
    // goes in as the buffer's size. The text starts with 24 characters, loses the final backslash
    // and blank, and gains the 6 of " (x86)", which makes 28.
    uint32_t length = 64;
    ASSERT_EQ(ResolveInstallPath(buffer, &length), 0);
    EXPECT_EQ(std::wstring(buffer), L"C:\\Program Files (x86)\\Orvex");
    EXPECT_EQ(length, 28u);
    EXPECT_EQ(ResolveInstallPath(nullptr, &length), -1);
    EXPECT_EQ(ResolveInstallPath(buffer, nullptr), -1);
}

}  // namespace
