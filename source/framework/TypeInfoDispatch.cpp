#include "framework/TypeInfoDispatch.h"

#include <wrl/client.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "framework/ModulePath.h"
#include "framework/ModuleTypeLib.h"
#include "framework/SlimLock.h"

using Microsoft::WRL::ComPtr;

namespace OrvexWebAPI {

namespace {

// Pages on several threads may ask at once; the cache is guarded.
struct TypeInfoCache {
    SlimLock lock;
    ComPtr<ITypeLib> library;
    std::map<GUID, ComPtr<ITypeInfo>, bool (*)(const GUID&, const GUID&)> infos{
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

}  // namespace

ITypeInfo* ModuleTypeInfo(REFGUID guid) {
    TypeInfoCache& cache = Cache();
    std::lock_guard<SlimLock> guard(cache.lock);
    auto found = cache.infos.find(guid);
    if (found != cache.infos.end()) return found->second.Get();
    if (!cache.library && FAILED(LoadLibraryOfThisModule(&cache.library))) return nullptr;
    ComPtr<ITypeInfo> info;
    if (FAILED(cache.library->GetTypeInfoOfGuid(guid, &info))) return nullptr;
    ITypeInfo* raw = info.Get();
    cache.infos.emplace(guid, std::move(info));
    return raw;
}

}  // namespace OrvexWebAPI
