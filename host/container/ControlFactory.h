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
    // is gone. False when the DLL is still in use: it is left loaded.
    bool Release();
    // The DLL's path, or what stands for the registered class, for messages.
    const std::wstring& Name() const { return name_; }

private:
    ControlFactory(std::wstring name, OrvexWebAPI::UniqueModule module,
                   Microsoft::WRL::ComPtr<IClassFactory> classObject);

    std::wstring name_;
    OrvexWebAPI::UniqueModule module_;
    Microsoft::WRL::ComPtr<IClassFactory> classObject_;
};
