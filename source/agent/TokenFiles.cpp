/*
 * Turns an origin and a file name into a path below the token folder and stores, loads, deletes or
 * lists token files there. The name rules run before a text becomes part of a path, because folder
 * and name are simply concatenated and a separator inside either would lead elsewhere. Storing
 * reports a refused name as 19, while loading and deleting answer 20, the same as for a missing
 * file. Listing then just adds nothing.
 */
#include "agent/TokenFiles.h"

#include "agent/TokenNameText.h"
#include "control/PluginException.h"
#include "control/PluginRetCode.h"
#include "platform/Storage.h"

namespace OrvexWebAPI {

namespace {
using ZOR::CPluginException;

// The null test comes first because the rule takes a std::string, which must not be built from
// null.
bool Passes(const char* text, bool (*rule)(const std::string&)) { return text != nullptr && rule(text); }

std::string TokenFolder() { return Platform::GetBasePath() + Platform::kTokenFolderName; }

std::string OriginFolder(const char* origin) { return TokenFolder() + "\\" + origin; }

void StoreIn(const std::string& folder, const char* name, const uint8_t* bytes, uint16_t length) {
    Platform::MakeDirectory(folder, true);
    if (!Platform::WriteNewFile(folder + "\\" + name, bytes, length)) throw CPluginException(RetCode::TokenExists);
}

void RefuseUnlessNamed(const char* origin, const char* name) {
    if (!Passes(origin, IsSingleName) || !Passes(name, IsTokenFileName)) throw CPluginException(RetCode::TokenMissing);
}

bool ReadIfThere(const std::string& folder, const char* name, std::unique_ptr<uint8_t[]>& bytes, uint32_t& size) {
    if (!Platform::FindPlainFile(folder, name)) return false;
    size = Platform::ReadWholeFile(folder + "\\" + name, bytes);
    return true;
}
}  // namespace

void StoreTokenFile(const char* origin, const char* bindingDomain, const char* name, const uint8_t* bytes,
                    uint16_t length) {
    if (!Passes(name, IsTokenFileName)) throw CPluginException(RetCode::TokenNameNotAllowed);
    if (origin == nullptr) {
        StoreIn(TokenFolder(), name, bytes, length);
        return;
    }
    if (!IsStorableOrigin(origin)) throw CPluginException(RetCode::TokenNameNotAllowed);
    StoreIn(OriginFolder(origin), name, bytes, length);
    if (bindingDomain == nullptr) return;
    // Checked after the origin's copy is written: a refused domain ends in 19 with that copy still
    // in place.
    if (!IsBindingDomain(bindingDomain)) throw CPluginException(RetCode::TokenNameNotAllowed);
    // The page's own folder under another spelling: the copy just written serves it.
    if (NameTheSameFolder(origin, bindingDomain)) return;
    // Reached only for a different folder. With origin "Example.com" and domain "example.com", a
    // second store would meet the file just written and throw 18.
    StoreIn(OriginFolder(bindingDomain), name, bytes, length);
}

// An origin that names no folder has no bound tokens; the unbound one is
// still the page's to use.
uint32_t LoadTokenFile(const char* origin, const char* name, std::unique_ptr<uint8_t[]>& bytes) {
    if (origin == nullptr || !Passes(name, IsTokenFileName)) throw CPluginException(RetCode::TokenMissing);
    uint32_t size = 0;
    // A file in the origin's folder hides an unbound one of the same name.
    if (Passes(origin, IsSingleName) && ReadIfThere(OriginFolder(origin), name, bytes, size)) return size;
    if (ReadIfThere(TokenFolder(), name, bytes, size)) return size;
    throw CPluginException(RetCode::TokenMissing);
}

void DeleteTokenFile(const char* origin, const char* name) {
    RefuseUnlessNamed(origin, name);
    const std::string folder = OriginFolder(origin);
    // Searched first, so that a missing file answers 20 rather than the storage's delete error.
    if (!Platform::FindPlainFile(folder, name)) throw CPluginException(RetCode::TokenMissing);
    Platform::RemoveFile(folder + "\\" + name);
}

void ListTokenFiles(const char* origin, std::vector<std::string>& names) {
    if (Passes(origin, IsSingleName)) Platform::ListDirectory(OriginFolder(origin), names);
}

}  // namespace OrvexWebAPI
