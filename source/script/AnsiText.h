#pragma once
// Text inside the control is 8-bit in the ANSI code page; script text is
// UTF-16. These are the only conversions between the two at the automation
// border. Both stop at the first zero character. A character the code page
// cannot represent becomes the code page's default character ("?"), never a
// look-alike.
#include <windows.h>
#include <oleauto.h>

#include <string>

namespace OrvexWebAPI {

// Throws std::runtime_error when the platform cannot convert.
std::string WideToAnsi(const wchar_t* text, size_t length);
std::string BstrToAnsi(BSTR text);
std::wstring AnsiToWide(const std::string& text);
// A newly allocated automation string; throws std::bad_alloc when none can be made.
BSTR AnsiToBstr(const std::string& text);

}  // namespace OrvexWebAPI
