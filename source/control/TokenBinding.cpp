#include "control/TokenBinding.h"

#include "control/BindingDomainRule.h"
#include "control/NormaliseUrl.h"
#include "control/PageOrigin.h"

namespace OrvexWebAPI {

namespace {
constexpr LONG kAutomationTrue = -1;

bool Present(const char* text) { return text != nullptr && *text != '\0'; }
const char* UnlessEmpty(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }
}  // namespace

TokenBinding::TokenBinding(IOleClientSite* site, LONG enableDomainBinding, const char* fileName,
                           const char* bindingDomain) {
    if (enableDomainBinding != kAutomationTrue || !Present(fileName)) return;
    const std::string page = GetPageAddress(site);
    origin_ = page;
    NormaliseUrl(origin_);
    if (!Present(bindingDomain)) return;
    binding_domain_ = bindingDomain;
    NormaliseUrl(binding_domain_);
    binding_domain_refused_ = !MayBindDomain(page, bindingDomain);
}

TokenFileTarget TokenBinding::Target(const char* fileName) const {
    return TokenFileTarget{UnlessEmpty(origin_), UnlessEmpty(binding_domain_), fileName, binding_domain_refused_};
}

}  // namespace OrvexWebAPI
