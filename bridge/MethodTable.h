#pragma once
// The methods a page may call, by name: those of the control's interface
// that its type information does not mark restricted (the IUnknown and
// IDispatch members are). Names match exactly, as the interface spells them.
#include <windows.h>
#include <oaidl.h>

#include <map>
#include <string>
#include <vector>

struct MethodInfo {
    DISPID id;
    UINT parameters;  // without the [out, retval] one
    // The declared type of each of those, in the page's order; VT_VARIANT
    // for a parameter that takes any value.
    std::vector<VARTYPE> types;
};

class MethodTable {
public:
    // The table of the control's interface; a HostError when the control
    // has no type information to read it from.
    static MethodTable Of(IDispatch* control);

    // Null for a name that is no such method.
    const MethodInfo* Find(const std::string& name) const;

private:
    std::map<std::string, MethodInfo> methods_;
};
