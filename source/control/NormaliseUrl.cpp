/*
 * Shortens the text in place: the path is cut first, then the scheme mark and the next colon are
 * replaced.
 */
#include "control/NormaliseUrl.h"

namespace OrvexWebAPI {

namespace {
constexpr char kSchemeMark[] = "://";
constexpr std::string::size_type kSchemeMarkLength = sizeof(kSchemeMark) - 1;
}  // namespace

void NormaliseUrl(std::string& text) {
    std::string::size_type mark = text.find(kSchemeMark);
    if (mark != std::string::npos) {
        const std::string::size_type path = text.find('/', mark + kSchemeMarkLength);
        if (path != std::string::npos) text.erase(path);
        text.replace(mark, kSchemeMarkLength, "_");
    }
    const std::string::size_type colon = text.find(':');
    if (colon != std::string::npos) text[colon] = '_';
}

}  // namespace OrvexWebAPI
