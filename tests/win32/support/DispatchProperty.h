#pragma once
// Reads a property of a dispatch object the way script does: name lookup,
// then a property-get without arguments.
#include <windows.h>
#include <oaidl.h>

#include <string>

#include "framework/Owners.h"

namespace ZorTest {

HRESULT ReadProperty(IDispatch* object, const wchar_t* name, OrvexWebAPI::UniqueVariant& value);
// The text of a VT_BSTR variant; anything else reads as "<not a string>".
std::wstring TextOf(const VARIANT& value);

}  // namespace ZorTest
