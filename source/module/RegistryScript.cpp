/*
 * Prepares the registrar's replacements and runs one script resource from this module's own file.
 * The order matters: old replacements are cleared first, then the common ones, MODULE and the
 * caller's are added, and only then does the script run. The first failure ends the sequence,
 * before the script has touched the registry.
 */
#include "module/RegistryScript.h"

#include "framework/ModulePath.h"
#include "module/ActiveXModule.h"
#include "module/Registrar.h"
#include "module/ResourceIds.h"

namespace OrvexWebAPI {

namespace {

// The platform reads the in-process server's path back into MAX_PATH
// characters (Wine then answers REGDB_E_CLASSNOTREG to every creation), so a
// longer path is written in its short form when it has one.
std::wstring RegisteredModulePath(const std::wstring& path) {
    // MAX_PATH counts the terminating null: 259 characters still fit, 260 do not.
    if (path.size() < MAX_PATH) return path;
    std::wstring shortForm = ShortFormOfPath(path);
    return shortForm.empty() ? path : shortForm;
}

}  // namespace

// For example, C:\Bob's becomes C:\Bob''s.
std::wstring QuoteForScript(const std::wstring& text) {
    std::wstring quoted;
    quoted.reserve(text.size());
    for (wchar_t c : text) {
        quoted += c;
        if (c == L'\'') quoted += c;
    }
    return quoted;
}

HRESULT CreateRegistrar(IRegistrar** registrar) {
    return CoCreateInstance(CLSID_Registrar, nullptr, CLSCTX_INPROC_SERVER, IID_IRegistrar,
                            reinterpret_cast<void**>(registrar));
}

HRESULT ApplyRegistryScript(IRegistrar* registrar, CzorActiveXModule& module, UINT resourceId, bool install,
                            std::initializer_list<ScriptReplacement> replacements) {
    std::wstring path;
    HRESULT hr = GetModulePath(&path);
    if (FAILED(hr)) return hr;
    // One registrar serves several scripts in a row, so values from the previous one must go.
    hr = registrar->ClearReplacements();
    if (FAILED(hr)) return hr;
    hr = module.AddCommonRGSReplacements(registrar);
    if (FAILED(hr)) return hr;
    hr = registrar->AddReplacement(L"MODULE", QuoteForScript(RegisteredModulePath(path)).c_str());
    if (FAILED(hr)) return hr;
    for (const ScriptReplacement& replacement : replacements) {
        // Added as given: a caller whose text may contain quotes has to pass it through
        // QuoteForScript first.
        hr = registrar->AddReplacement(replacement.key, replacement.item.c_str());
        if (FAILED(hr)) return hr;
    }
    // The registrar opens this path to read the resource, so it gets the plain path, neither
    // quoted nor shortened.
    return install ? registrar->ResourceRegister(path.c_str(), resourceId, kRegistryScriptType)
                   : registrar->ResourceUnregister(path.c_str(), resourceId, kRegistryScriptType);
}

}  // namespace OrvexWebAPI
