// ParsePair and the standard image record on any bytes: the pair parser
// accepts only texts with each of "{", "," and "}" and at most three of them;
// a record that reads back builds to a record that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/ParsePair.h"
#include "display/StdImageRecord.h"

namespace {

void CheckPair(const std::string& text) {
    // ParsePair reads up to the first NUL.
    OrvexWebAPI::Pair16 pair;
    if (!OrvexWebAPI::ParsePair(text.c_str(), pair)) return;
    const std::string::size_type comma = text.find(',');
    if (text.find('{') == std::string::npos || comma == std::string::npos) std::abort();
    if (text.find('}', comma) == std::string::npos) std::abort();
    int marks = 0;
    for (char c : text) marks += (c == '{' || c == ',' || c == '}') ? 1 : 0;
    if (marks > 3) std::abort();
}

bool Same(const OrvexWebAPI::StdImageFields& a, const OrvexWebAPI::StdImageFields& b) {
    return a.imageType == b.imageType && a.imageId == b.imageId && a.imageSize.first == b.imageSize.first &&
           a.imageSize.second == b.imageSize.second && a.buttonSize.first == b.buttonSize.first &&
           a.buttonSize.second == b.buttonSize.second && a.captchaLength == b.captchaLength &&
           a.imageColor == b.imageColor && a.buttonColor == b.buttonColor && a.fontColor == b.fontColor &&
           a.logoSize.first == b.logoSize.first && a.logoSize.second == b.logoSize.second;
}

void CheckRecord(const uint8_t* data, size_t size) {
    OrvexWebAPI::StdImageFields fields;
    std::vector<uint8_t> logo;
    if (!OrvexWebAPI::ReadStdImageRecord(data, size, fields, logo)) return;
    if (!logo.empty() && logo.size() != OrvexWebAPI::LogoByteCount(fields.logoSize)) std::abort();
    const std::vector<uint8_t> built = OrvexWebAPI::BuildStdImageRecord(fields, logo.data(), logo.size());
    if (built.size() != size) std::abort();
    OrvexWebAPI::StdImageFields again;
    std::vector<uint8_t> logoAgain;
    if (!OrvexWebAPI::ReadStdImageRecord(built.data(), built.size(), again, logoAgain)) std::abort();
    if (!Same(fields, again) || logo != logoAgain) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckPair(text.c_str());
    CheckRecord(data, size);
    return 0;
}
