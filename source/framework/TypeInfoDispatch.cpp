/*
 * Serves type information and member-name tables by GUID out of one process-wide cache. Both
 * lookups take the cache's lock and go through FindOrLoad, which opens the type library on the
 * first miss and then adds one entry per GUID. The name table is filled in later, on the first
 * request for names. Callers get borrowed pointers without a reference of their own; they stay
 * valid because no entry is erased or replaced.
 */
#include "framework/TypeInfoDispatch.h"

#include <wrl/client.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/ModulePath.h"
#include "framework/ModuleTypeLib.h"
#include "framework/SlimLock.h"

using Microsoft::WRL::ComPtr;

namespace OrvexWebAPI {

namespace {

struct ModuleInterface {
    ComPtr<ITypeInfo> info;
    std::unique_ptr<MemberNameTable> names;
};

// Pages on several threads may ask at once; the cache is guarded. What it
// hands out stays as it is until the process ends.
struct TypeInfoCache {
    SlimLock lock;
    ComPtr<ITypeLib> library;
    // GUID has no operator<, so the raw bytes give the order; it only has to be consistent. Map
    // nodes do not move, so entry pointers survive later insertions.
    std::map<GUID, ModuleInterface, bool (*)(const GUID&, const GUID&)> infos{
        [](const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof(GUID)) < 0; }};
};

TypeInfoCache& Cache() {
    static TypeInfoCache cache;
    return cache;
}

HRESULT LoadLibraryOfThisModule(ComPtr<ITypeLib>* library) {
    std::wstring path;
    const HRESULT hr = GetModulePath(&path);
    if (FAILED(hr)) return hr;
    return LoadModuleTypeLib(path, library->ReleaseAndGetAddressOf());
}

// Called with the cache's lock held.
ModuleInterface* FindOrLoad(TypeInfoCache& cache, REFGUID guid) {
    auto found = cache.infos.find(guid);
    if (found != cache.infos.end()) return &found->second;
    // A failed load stores nothing, so the next request tries again.
    if (!cache.library && FAILED(LoadLibraryOfThisModule(&cache.library))) return nullptr;
    ComPtr<ITypeInfo> info;
    if (FAILED(cache.library->GetTypeInfoOfGuid(guid, &info))) return nullptr;
    return &cache.infos.emplace(guid, ModuleInterface{std::move(info), nullptr}).first->second;
}

}  // namespace

ITypeInfo* ModuleTypeInfo(REFGUID guid) {
    TypeInfoCache& cache = Cache();
    std::lock_guard<SlimLock> guard(cache.lock);
    ModuleInterface* entry = FindOrLoad(cache, guid);
    return entry != nullptr ? entry->info.Get() : nullptr;
}

const MemberNameTable* ModuleMemberNames(REFGUID guid) {
    TypeInfoCache& cache = Cache();
    std::lock_guard<SlimLock> guard(cache.lock);
    ModuleInterface* entry = FindOrLoad(cache, guid);
    if (entry == nullptr) return nullptr;
    // Built under the lock, so two threads cannot build it twice; if the constructor throws, names
    // stays null.
    if (!entry->names) entry->names = std::make_unique<MemberNameTable>(entry->info.Get());
    return entry->names.get();
}

}  // namespace OrvexWebAPI
