#pragma once
// The names that token files and their origin folders may have, free of the
// platform. Each becomes one component of a path below the token folder, so
// it must be a name that Windows keeps as written there: no separator, no
// drive or stream colon, no wildcard or control character, no final dot or
// blank (Windows drops them, so "a." would open "a"), and no device name
// (CON, NUL, COM1, ... with or without an extension), which opens a device
// instead of a file.
#include <string>

namespace OrvexWebAPI {

// One name that Windows takes as written inside its folder. This also
// refuses "", "." and "..".
bool IsSingleName(const std::string& name);
// A token file's name: a single name not beginning with ".". The storage's
// listing and search skip such names, so a token stored under one could
// never be listed, loaded or deleted.
bool IsTokenFileName(const std::string& name);
// A page origin under which a token may be stored: a single name shorter
// than 128 bytes.
bool IsStorableOrigin(const std::string& origin);
// A binding domain that script gave: 1 to 127 of "A-Za-z0-9_.-", and a
// single name.
bool IsBindingDomain(const std::string& domain);
// Whether two origin names name one folder on a file system that folds
// letter case (ASCII letters: a binding domain holds no others).
bool NameTheSameFolder(const std::string& first, const std::string& second);

}  // namespace OrvexWebAPI
