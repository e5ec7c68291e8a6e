#include "framework/TypeInfoDispatch.h"

#include <wrl/client.h>

#include <map>
#include <mutex>

#include "framework/ModuleLock.h"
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

}  // namespace

ITypeInfo* ModuleTypeInfo(REFGUID guid) {
    TypeInfoCache& cache = Cache();
    std::lock_guard<SlimLock> guard(cache.lock);
    auto found = cache.infos.find(guid);
    if (found != cache.infos.end()) return found->second.Get();
    if (!cache.library) {
        wchar_t path[MAX_PATH];
        const DWORD length = GetModuleFileNameW(ModuleInstance(), path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return nullptr;
        if (FAILED(LoadTypeLibEx(path, REGKIND_NONE, &cache.library))) return nullptr;
    }
    ComPtr<ITypeInfo> info;
    if (FAILED(cache.library->GetTypeInfoOfGuid(guid, &info))) return nullptr;
    ITypeInfo* raw = info.Get();
    cache.infos.emplace(guid, std::move(info));
    return raw;
}

}  // namespace OrvexWebAPI
