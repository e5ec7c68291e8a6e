// The name rules of the token files on any text: an accepted name holds no
// character that would make it more than one name or a different one, the
// verdict never depends on letter case, and an extension never turns a
// refused name into an accepted one or back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "agent/TokenNameText.h"

namespace {

using namespace OrvexWebAPI;

std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool IsDomainCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckAccepted(const std::string& name) {
    Require(!name.empty());
    Require(name.back() != '.' && name.back() != ' ');
    for (char c : name) {
        Require(static_cast<unsigned char>(c) >= 0x20);
        Require(std::string("<>:\"/\\|?*").find(c) == std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const bool single = IsSingleName(name);
    if (single) CheckAccepted(name);
    Require(IsSingleName(AsciiUpper(name)) == single);
    if (!name.empty() && name.back() != '.' && name.back() != ' ') Require(IsSingleName(name + ".x") == single);

    Require(IsTokenFileName(name) == (single && name[0] != '.'));
    Require(IsStorableOrigin(name) == (single && name.size() < 128));
    if (IsBindingDomain(name)) {
        Require(single && name.size() < 128);
        for (char c : name) Require(IsDomainCharacter(c));
    }
    Require(NameTheSameFolder(name, AsciiUpper(name)));
    return 0;
}
