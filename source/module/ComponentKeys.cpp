/*
 * Writes and removes the registry keys the component keeps beside the standard registration. The
 * scope picks root and path prefix together, and the class identifier's text is made once and
 * shared by the content-type value and the browser key names. Keys are written in sequence, each
 * failing step throwing RegistrationError with its own message; nothing is rolled back.
 */
#include "module/ComponentKeys.h"

#include <windows.h>

#include "control/ProductVersion.h"
#include "framework/Owners.h"
#include "module/RegistrationError.h"
#include "script/AnsiText.h"
#include "zorActiveX_h.h"

namespace OrvexWebAPI {

namespace {

constexpr char kContentTypePrefix[] = "application/x-vnd-orvex-webapi-";
constexpr char kProductAbbreviation[] = "zor";
constexpr char kContentTypeKeys[] = "MIME\\Database\\Content Type\\";
constexpr char kUserClassesPrefix[] = "Software\\Classes\\";
constexpr char kPreApprovedKeys[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\PreApproved\\";
constexpr char kStatsKeys[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Stats\\";
constexpr char kAllowedDomainsKey[] = "iexplore\\AllowedDomains\\*";

std::string ContentTypeKeyPath(RegistrationScope scope) {
    const std::string prefix = scope == RegistrationScope::CurrentUser ? kUserClassesPrefix : "";
    return prefix + kContentTypeKeys + ContentType();
}

HKEY ContentTypeRoot(RegistrationScope scope) {
    return scope == RegistrationScope::CurrentUser ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT;
}

// The browser paths begin with Software\, so the machine scope needs HKEY_LOCAL_MACHINE here, not
// HKEY_CLASSES_ROOT.
HKEY BrowserRoot(RegistrationScope scope) {
    return scope == RegistrationScope::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// Opens the key when it exists already, leaving it as it is.
UniqueHKey CreateKey(HKEY parent, const std::string& path, const char* failure) {
    UniqueHKey key;
    const LSTATUS status = RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                           nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) throw RegistrationError(failure);
    return key;
}

// The registry text of the class identifier: braces, upper-case digits, 38 characters.
std::string ClassIdText() {
    wchar_t text[39];
    // The returned count includes the terminating null, so success is exactly 39; the conversion
    // below is given 38 to leave the null out.
    if (StringFromGUID2(CLSID_zorPlugin, text, ARRAYSIZE(text)) != ARRAYSIZE(text))
        throw RegistrationError("Failed to get class id");
    try {
        return WideToAnsi(text, ARRAYSIZE(text) - 1);
    } catch (const std::runtime_error&) {
        // Callers then see the same exception type as for the other failed steps.
        throw RegistrationError("Failed to convert class id to string");
    }
}

void WriteContentType(RegistrationScope scope, const std::string& classId) {
    UniqueHKey key = CreateKey(ContentTypeRoot(scope), ContentTypeKeyPath(scope), "Failed to create mime key");
    // REG_SZ data is sized in bytes with its terminating null: 38 + 1 = 39.
    const DWORD size = static_cast<DWORD>(classId.size() + 1);
    if (RegSetValueExA(key.get(), "CLSID", 0, REG_SZ, reinterpret_cast<const BYTE*>(classId.c_str()), size) !=
        ERROR_SUCCESS)
        throw RegistrationError("Failed to set mime key value");
}

void WriteBrowserKeys(RegistrationScope scope, const std::string& classId) {
    const HKEY root = BrowserRoot(scope);
    CreateKey(root, kPreApprovedKeys + classId, "Failed to create clsid key");
    UniqueHKey stats = CreateKey(root, kStatsKeys + classId, "Failed to create clsid key");
    // Created below the stats key, whose handle must stay open until here; the missing levels in
    // between are created along with it.
    CreateKey(stats.get(), kAllowedDomainsKey, "Failed to create allowed domains key");
}

}  // namespace

std::string ContentType() { return std::string(kContentTypePrefix) + kProductAbbreviation + "-" + kProductVersion; }

void WriteComponentKeys(RegistrationScope scope) {
    // Made before the first write, so a failed conversion leaves the registry untouched.
    const std::string classId = ClassIdText();
    WriteContentType(scope, classId);
    WriteBrowserKeys(scope, classId);
}

void RemoveContentTypeKey(RegistrationScope scope) {
    // The status is dropped: a key that is already gone is no error.
    RegDeleteTreeA(ContentTypeRoot(scope), ContentTypeKeyPath(scope).c_str());
}

}  // namespace OrvexWebAPI
