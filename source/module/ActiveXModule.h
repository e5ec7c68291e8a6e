#pragma once
// CzorActiveXModule: the one module object of the process. It owns the
// identifiers the registry scripts and the type library share, the table of
// creatable classes with their cached class objects, the global interface
// table and the per-user registration switch.
//
// Threads: pages on several threads may ask for the class object or the
// global interface table at once; both slots are guarded by the module's
// critical section. The lock count and the per-user switch are atomic.
#include <windows.h>
#include <objidl.h>
#include <wrl/client.h>

#include <atomic>

#include "module/Registrar.h"

namespace OrvexWebAPI {

class CzorActiveXModule;

// One entry of the module's class table.
struct CreatableClass {
    using Creator = HRESULT (*)(IUnknown* outer, REFIID riid, void** object);
    using Registration = HRESULT (*)(CzorActiveXModule& module, IRegistrar* registrar, bool install);

    const CLSID* clsid;
    Creator create;  // plain creation without an outer object, aggregated with one
    Registration updateRegistry;
    // The cached class object. This reference does not lock the module.
    Microsoft::WRL::ComPtr<IClassFactory> classObject;
};

class CzorActiveXModule {
public:
    CzorActiveXModule();
    virtual ~CzorActiveXModule();
    CzorActiveXModule(const CzorActiveXModule&) = delete;
    CzorActiveXModule& operator=(const CzorActiveXModule&) = delete;

    // Each returns the new count.
    virtual LONG Lock();
    virtual LONG Unlock();
    virtual LONG GetLockCount();
    // The process's global interface table, made on the first request and
    // kept; each hand-out carries its own reference.
    virtual HRESULT GetGITPtr(IGlobalInterfaceTable** table);
    // The replacements every registry script of this module may use: "APPID".
    virtual HRESULT AddCommonRGSReplacements(IRegistrar* registrar);

    // Set when a start-up step failed; the process entry then refuses loading.
    bool InitializationFailed() const { return initializationFailed_; }

    const GUID& LibraryId() const;
    const GUID& ApplicationId() const;

    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** object);
    HRESULT CanUnloadNow();

    // Runs the registration function of every creatable class through the
    // registrar; stops at the first failure when installing, carries on when
    // removing.
    HRESULT UpdateClassesRegistry(IRegistrar* registrar, bool install);

    // Once on, the standard registration writes to the current user's
    // classes; it stays on for the life of the process.
    void EnablePerUserRegistration() { perUser_ = true; }
    bool PerUserRegistration() const { return perUser_; }

private:
    CreatableClass* FindClass(REFCLSID clsid);

    CRITICAL_SECTION lock_;
    bool initializationFailed_ = false;
    std::atomic<bool> perUser_{false};
    CreatableClass classes_[1];
    Microsoft::WRL::ComPtr<IGlobalInterfaceTable> git_;
};

}  // namespace OrvexWebAPI
