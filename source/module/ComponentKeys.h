#pragma once
// The component's own keys beside the standard registration: the content
// type that maps to the control class and the browser's pre-approval and
// allowed domains for the class.
#include <string>

namespace OrvexWebAPI {

enum class RegistrationScope { Machine, CurrentUser };

// "application/x-vnd-orvex-webapi-zor-5.0.5"
std::string ContentType();

// Throws RegistrationError naming the step that failed; keys written before
// the failure stay.
void WriteComponentKeys(RegistrationScope scope);
// Removes the content-type key with everything below it; the browser keys stay.
void RemoveContentTypeKey(RegistrationScope scope);

}  // namespace OrvexWebAPI
