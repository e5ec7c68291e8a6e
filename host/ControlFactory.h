#pragma once
// Where the page's controls come from: the class object of a DLL loaded by
// path, or the class registered for zorPlugin.
#include <windows.h>
#include <unknwn.h>
#include <wrl/client.h>

#include <string>

#include "framework/Owners.h"

class ControlFactory {
public:
    static ControlFactory FromDll(const std::wstring& path);
    static ControlFactory Registered();
    ControlFactory(ControlFactory&&) = default;
    ~ControlFactory() { Release(); }

    Microsoft::WRL::ComPtr<IUnknown> Create() const;
    // Lets go of the class object and unloads the DLL, once every control
    // is gone. A DLL still in use is reported and left loaded.
    void Release();

private:
    ControlFactory(std::wstring name, OrvexWebAPI::UniqueModule module,
                   Microsoft::WRL::ComPtr<IClassFactory> classObject);

    std::wstring name_;
    OrvexWebAPI::UniqueModule module_;
    Microsoft::WRL::ComPtr<IClassFactory> classObject_;
};
