#pragma once
// What the control answers, as JSON: a result object with every property it
// carries (nested objects as objects, arrays as arrays), a text, a number, a
// boolean or null. The control's objects are listed through their
// IValueMembers; script cannot enumerate them, and need not.
#include <windows.h>
#include <oaidl.h>

#include <string>

#include <nlohmann/json.hpp>

// A value that has no JSON form (an object that does not list its members,
// a date, a nesting without end).
struct UnsendableValue {
    std::string what;
};

nlohmann::json JsonOf(const VARIANT& value);
