#pragma once
// Runs one of the module's registry scripts (a REGISTRY resource) through the
// platform's registrar, with "MODULE", the module's common replacements and
// the caller's own.
#include <windows.h>

#include <initializer_list>
#include <string>

namespace OrvexWebAPI {

class CzorActiveXModule;
struct IRegistrar;

struct ScriptReplacement {
    const wchar_t* key;
    std::wstring item;
};

// The platform's registrar. Its class is found through HKEY_CLASSES_ROOT, so
// it is made before that root is redirected to the user's classes.
HRESULT CreateRegistrar(IRegistrar** registrar);
using RegistrarFactory = HRESULT (*)(IRegistrar** registrar);

// Replaces whatever replacements the registrar held from an earlier script.
HRESULT ApplyRegistryScript(IRegistrar* registrar, CzorActiveXModule& module, UINT resourceId, bool install,
                            std::initializer_list<ScriptReplacement> replacements = {});

// A replacement that lands inside a quoted script value: quotes are doubled so
// that the text cannot end the value early.
std::wstring QuoteForScript(const std::wstring& text);

}  // namespace OrvexWebAPI
