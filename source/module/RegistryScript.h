#pragma once
// Runs one of the module's registry scripts (a REGISTRY resource) through the
// platform's registrar, with "MODULE", the module's common replacements and
// the caller's own.
#include <windows.h>

#include <initializer_list>
#include <string>

namespace OrvexWebAPI {

class CzorActiveXModule;

struct ScriptReplacement {
    const wchar_t* key;
    std::wstring item;
};

HRESULT ApplyRegistryScript(CzorActiveXModule& module, UINT resourceId, bool install,
                            std::initializer_list<ScriptReplacement> replacements = {});

// A replacement that lands inside a quoted script value: quotes are doubled so
// that the text cannot end the value early.
std::wstring QuoteForScript(const std::wstring& text);

}  // namespace OrvexWebAPI
