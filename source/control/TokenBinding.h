#pragma once
// The origins a token stored at the end of provisioning is bound to, as
// tavEndProvisioningDomainBinding chooses them.
#include <windows.h>
#include <oleidl.h>

#include <string>

#include "agent/CZORPluginTAV.h"

namespace OrvexWebAPI {

class TokenBinding {
public:
    // Binds only when enableDomainBinding is -1 (the automation value of
    // true; 1 does not count) and a file name is given: to the page's origin
    // and to the binding domain after NormaliseUrl, each when not empty. A
    // binding domain the page may not name (BindingDomainRule.h) is refused.
    // Throws what GetPageAddress throws.
    TokenBinding(IOleClientSite* site, LONG enableDomainBinding, const char* fileName, const char* bindingDomain);

    // Valid while this object lives.
    TokenFileTarget Target(const char* fileName) const;

private:
    std::string origin_;
    std::string binding_domain_;
    bool binding_domain_refused_ = false;
};

}  // namespace OrvexWebAPI
