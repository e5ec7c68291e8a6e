/*
 * Implements the module object: the class table, the cached class objects, the global interface
 * table and the registration loop over the classes. A class request finds its table entry, creates
 * the class object on first use and answers later requests from the cached one. One critical
 * section guards both lazily filled slots, so its initialisation is checked before either is
 * touched. Lock counting is passed on to the module lock functions.
 */
#include "module/ActiveXModule.h"

#include <string>

#include "control/zorPlugin.h"
#include "framework/ClassFactory.h"
#include "framework/ModuleLock.h"
#include "module/ControlRegistration.h"
#include "zorActiveX_h.h"

using Microsoft::WRL::ComPtr;

namespace OrvexWebAPI {

namespace {

// {FBA527FF-B12A-4641-A5E8-F03E0A83B84E}
constexpr GUID kApplicationId = {0xFBA527FF, 0xB12A, 0x4641, {0xA5, 0xE8, 0xF0, 0x3E, 0x0A, 0x83, 0xB8, 0x4E}};

class SectionGuard {
public:
    explicit SectionGuard(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
    ~SectionGuard() { LeaveCriticalSection(&section_); }
    SectionGuard(const SectionGuard&) = delete;
    SectionGuard& operator=(const SectionGuard&) = delete;

private:
    CRITICAL_SECTION& section_;
};

}  // namespace

CzorActiveXModule::CzorActiveXModule()
    : classes_{{&CLSID_zorPlugin, &CzorPlugin::CreateInstance, &UpdateControlRegistry, nullptr}} {
    // A constructor has no result to return, so the failure is kept in a flag that the process
    // entry reads.
    if (!InitializeCriticalSectionAndSpinCount(&lock_, 0)) initializationFailed_ = true;
}

// The cached class objects and the global interface table go with the members.
CzorActiveXModule::~CzorActiveXModule() {
    // Only a section that was initialised may be deleted.
    if (!initializationFailed_) DeleteCriticalSection(&lock_);
}

LONG CzorActiveXModule::Lock() { return LockModule(); }

LONG CzorActiveXModule::Unlock() { return UnlockModule(); }

LONG CzorActiveXModule::GetLockCount() { return ModuleLockCount(); }

HRESULT CzorActiveXModule::GetGITPtr(IGlobalInterfaceTable** table) {
    if (table == nullptr) return E_POINTER;
    *table = nullptr;
    if (initializationFailed_) return E_UNEXPECTED;
    // Held across the creation, so threads asking at once share one table; a failed creation
    // leaves git_ empty for the next request.
    SectionGuard guard(lock_);
    if (!git_) {
        const HRESULT hr = CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IGlobalInterfaceTable, &git_);
        if (FAILED(hr)) return hr;
    }
    return git_.CopyTo(table);
}

HRESULT CzorActiveXModule::AddCommonRGSReplacements(IRegistrar* registrar) {
    if (registrar == nullptr) return E_POINTER;
    // 38 characters of braced GUID text plus the terminating null.
    wchar_t text[39];
    if (StringFromGUID2(kApplicationId, text, ARRAYSIZE(text)) == 0) return E_UNEXPECTED;
    return registrar->AddReplacement(L"APPID", text);
}

const GUID& CzorActiveXModule::LibraryId() const { return LIBID_zorActiveXLib; }

const GUID& CzorActiveXModule::ApplicationId() const { return kApplicationId; }

// Points into classes_ itself, so that the caller can fill the entry's cached class object in
// place.
CreatableClass* CzorActiveXModule::FindClass(REFCLSID clsid) {
    for (CreatableClass& entry : classes_)
        if (*entry.clsid == clsid) return &entry;
    return nullptr;
}

HRESULT CzorActiveXModule::GetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    CreatableClass* entry = FindClass(clsid);
    if (entry == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
    if (initializationFailed_) return E_UNEXPECTED;
    SectionGuard guard(lock_);
    // Created once per class; the cache keeps its own reference, and the caller's comes from
    // QueryInterface below, which also decides whether riid is supported.
    if (!entry->classObject) {
        const HRESULT hr = ClassFactory::Create(entry->create, &entry->classObject);
        if (FAILED(hr)) return hr;
    }
    return entry->classObject->QueryInterface(riid, object);
}

// Cached class objects are not counted here, otherwise the module would keep itself loaded.
HRESULT CzorActiveXModule::CanUnloadNow() { return GetLockCount() > 0 ? S_FALSE : S_OK; }

HRESULT CzorActiveXModule::UpdateClassesRegistry(IRegistrar* registrar, bool install) {
    HRESULT result = S_OK;
    for (CreatableClass& entry : classes_) {
        const HRESULT hr = entry.updateRegistry(*this, registrar, install);
        // The first failure is kept: if removal fails for one class, later successes or other
        // errors do not replace it.
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        if (FAILED(hr) && install) break;
    }
    return result;
}

}  // namespace OrvexWebAPI
