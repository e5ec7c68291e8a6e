#pragma once
// The arguments and the result of a call from script into a host-made
// dispatch object.
#include <windows.h>
#include <oaidl.h>

#include <string>

// A failure that script sees as an exception with exactly this description.
struct ScriptFault {
    std::wstring description;
};

class ScriptArgs {
public:
    explicit ScriptArgs(const DISPPARAMS& params) : params_(params) {}

    // Positional arguments only; named ones are not offered by these objects.
    unsigned Count() const { return params_.cArgs - params_.cNamedArgs; }
    bool IsMissing(unsigned index) const;
    // The argument with a by-reference wrapper taken off; VT_EMPTY past the end.
    const VARIANT& Value(unsigned index) const;
    // Strings and numbers as text; a HostError for a missing, null or object argument.
    std::wstring Text(unsigned index, const wchar_t* what) const;
    // An integer; a HostError when the argument cannot become one.
    long Integer(unsigned index, const wchar_t* what) const;

private:
    const DISPPARAMS& params_;
};

// How host.log shows a value: null, undefined, [object], true/false, or the
// value as text.
std::wstring DisplayText(const VARIANT& value);

class ScriptResult {
public:
    explicit ScriptResult(VARIANT* out) : out_(out) {}
    void SetText(const std::wstring& text);
    void SetNull();
    void SetBool(bool value);
    void SetNumber(double value);
    void SetDispatch(IDispatch* object);

private:
    VARIANT* out_;
};
