#pragma once
// A failure while writing the component's own registry keys. The message
// names the step; the registration entry points turn it into SELFREG_E_CLASS.
#include <stdexcept>

namespace OrvexWebAPI {

class RegistrationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace OrvexWebAPI
