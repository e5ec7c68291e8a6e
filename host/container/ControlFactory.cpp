/*
 * Gets a class object for zorPlugin, either straight from a DLL's DllGetClassObject or through
 * COM's registration, and creates controls from it. Both ways end in the same private constructor;
 * an empty module_ marks the registered case, where there is no DLL for this object to unload.
 * Failures are thrown as HostError with the status code in the text. Controls made by Create have
 * to be gone before Release, which drops the class object and then unloads the module.
 */
#include "ControlFactory.h"

#include <utility>

#include "HostError.h"
#include "framework/ExportedFunction.h"
#include "zorActiveX_h.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::ExportedFunction;
using OrvexWebAPI::UniqueModule;

namespace {

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT(WINAPI*)();

// HRESULT is signed; the cast hands HostFailure the bit pattern it prints, so E_NOINTERFACE
// (-2147467262) shows as 0x80004002.
unsigned long Code(HRESULT hr) { return static_cast<unsigned long>(hr); }

}  // namespace

ControlFactory::ControlFactory(std::wstring name, UniqueModule module, ComPtr<IClassFactory> classObject)
    : name_(std::move(name)), module_(std::move(module)), classObject_(std::move(classObject)) {}

ControlFactory ControlFactory::FromDll(const std::wstring& path) {
    UniqueModule module(LoadLibraryW(path.c_str()));
    if (!module) throw HostFailure(L"cannot load " + path, GetLastError());
    const auto getClassObject = ExportedFunction<GetClassObjectFn>(module.get(), "DllGetClassObject");
    if (getClassObject == nullptr) throw HostError{path + L" does not export DllGetClassObject"};
    ComPtr<IClassFactory> classObject;
    const HRESULT hr = getClassObject(CLSID_zorPlugin, IID_PPV_ARGS(&classObject));
    if (FAILED(hr)) throw HostFailure(path + L" has no class object for zorPlugin", Code(hr));
    return ControlFactory(path, std::move(module), std::move(classObject));
}

ControlFactory ControlFactory::Registered() {
    ComPtr<IClassFactory> classObject;
    const HRESULT hr = CoGetClassObject(CLSID_zorPlugin, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&classObject));
    if (FAILED(hr)) throw HostFailure(L"the class zorPlugin is not registered", Code(hr));
    return ControlFactory(L"the registered zorPlugin", UniqueModule(), std::move(classObject));
}

ComPtr<IUnknown> ControlFactory::Create() const {
    if (!classObject_) throw HostError{L"the control's class object is released"};
    ComPtr<IUnknown> control;
    const HRESULT hr = classObject_->CreateInstance(nullptr, IID_PPV_ARGS(&control));
    if (FAILED(hr)) throw HostFailure(L"cannot create the control from " + name_, Code(hr));
    return control;
}

bool ControlFactory::Release() {
    // Goes first: the class object's code lies in the DLL, so its reference must be dropped while
    // the module is still loaded.
    classObject_.Reset();
    if (!module_) return true;
    // A DLL that lacks this export is unloaded without being asked.
    const auto canUnloadNow = ExportedFunction<CanUnloadNowFn>(module_.get(), "DllCanUnloadNow");
    if (canUnloadNow != nullptr && canUnloadNow() != S_OK) {
        // Unloading code that live objects, windows or hooks still point
        // into would crash later; the process ends soon anyway.
        module_.release();
        // module_ is empty by now, so a later call, such as the destructor's, returns true at
        // once.
        return false;
    }
    module_.reset();
    return true;
}
