#pragma once
// The token files: encrypted tokens as the agent returned them, stored below
// the token folder, either unbound (in the folder itself) or bound (in one
// folder per origin, the page's and optionally a binding domain's). Names are
// 8-bit text; null stands for an absent one. An origin or file name that is
// not one single name (TokenNameText.h) never becomes part of a path.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvexWebAPI {

// Stores the token as a new file: without origin in the token folder; with
// one in the origin's folder and then, when bindingDomain is given, in the
// binding domain's folder too (the origin's copy stays when that second
// store fails). Throws CPluginException 19 (name, origin or binding
// domain not allowed), 18 (the target folder has a file of that name in any
// letter case; it stays unchanged), 21 (the file cannot be created), 13 (the
// write failed; no file is left); and the storage's runtime errors.
void StoreTokenFile(const char* origin, const char* bindingDomain, const char* name, const uint8_t* bytes,
                    uint16_t length);
// The token file of exactly that name in the origin's folder (when the
// origin names one), else the unbound one, read whole into a new array;
// answers its size. Throws CPluginException 20 without origin, for a name
// that may not be named, and when neither file exists or is readable; and
// the storage's runtime errors.
uint32_t LoadTokenFile(const char* origin, const char* name, std::unique_ptr<uint8_t[]>& bytes);
// Removes the file of exactly that name from the origin's folder. Throws
// CPluginException 20 when there is none or it may not be named; and the
// storage's runtime errors ("Failed to delete file").
void DeleteTokenFile(const char* origin, const char* name);
// Appends the names in the origin's folder; none when the folder is missing
// or the origin may not be named.
void ListTokenFiles(const char* origin, std::vector<std::string>& names);

}  // namespace OrvexWebAPI
