#pragma once
// Maker, model and serial number of the machine, from the management
// instrumentation (WMI, namespace "root\cimv2").
#include <windows.h>
#include <oaidl.h>

#include <string>

#include "script/JSObject.h"

namespace OrvexWebAPI {

// Fills the texts from Win32_ComputerSystem (Manufacturer, Model) and
// Win32_SystemEnclosure (SerialNumber); a text that is not read stays as it
// is. True exactly when the serial number was read. Works in the calling
// thread's apartment when it has one. Throws ComError when a property value
// cannot become text (a null value, for example).
bool QueryPlatformInfo(std::string& manufacturer, std::string& model, std::string& serialNumber);

// A property value as ANSI text: a non-string value is changed to a string
// in place; a string with no text behind it is the empty text. Throws
// ComError when the value cannot be changed.
std::string PropertyText(VARIANT& value);

using PlatformQuery = bool (*)(std::string& manufacturer, std::string& model, std::string& serialNumber);

// The result of getPlatformInfo over the given query: "pluginRetCode" 0 or
// 13, "fnRetCode" 0, and the three texts when the query answers true.
void FillPlatformInfo(JSObject& result, PlatformQuery query);

// The work of getPlatformInfo, over QueryPlatformInfo.
void GetPlatformInfo(JSObject& result);

}  // namespace OrvexWebAPI
