#include "DisplayWindowPolicy.h"

namespace {

bool Reads(const nlohmann::json& answer, const char* code, int value) {
    const auto found = answer.find(code);
    return found != answer.end() && found->is_number_integer() && found->get<long long>() == value;
}

// The control answers success also when the display refused the session:
// its own status then stands in "fnRetCode". A session whose events could
// not be registered is answered with another "pluginRetCode".
bool SessionOpened(const nlohmann::json& answer) {
    return answer.is_object() && Reads(answer, "pluginRetCode", 0) && Reads(answer, "fnRetCode", 0);
}

}  // namespace

DisplayWindowChange DisplayWindowChangeAfter(const std::string& method, const nlohmann::json& answer) {
    if (method == "mekEstablishSession")
        return SessionOpened(answer) ? DisplayWindowChange::Show : DisplayWindowChange::Keep;
    if (method == "mekCloseSession" || method == "mekDeInit") return DisplayWindowChange::Hide;
    return DisplayWindowChange::Keep;
}
