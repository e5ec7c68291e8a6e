#include "control/PageOrigin.h"

#include <wrl/client.h>

#include <cwchar>
#include <memory>
#include <stdexcept>

#include "control/NormaliseUrl.h"
#include "script/AnsiText.h"

using Microsoft::WRL::ComPtr;

namespace OrvexWebAPI {

namespace {

// Frees a display name with the allocator that the moniker used.
struct TaskMemoryFree {
    IMalloc* allocator;
    void operator()(wchar_t* text) const { allocator->Free(text); }
};

}  // namespace

std::string GetPageAddress(IOleClientSite* clientSite) {
    ComPtr<IMalloc> allocator;
    if (FAILED(CoGetMalloc(MEMCTX_TASK, &allocator))) throw std::runtime_error("Failed to CoGetMalloc interface");
    if (clientSite == nullptr) throw std::runtime_error("Failed to connect");
    ComPtr<IMoniker> moniker;
    if (FAILED(clientSite->GetMoniker(OLEGETMONIKER_TEMPFORUSER, OLEWHICHMK_CONTAINER, &moniker)) || !moniker)
        throw std::runtime_error("Failed to get moniker for base URL");
    wchar_t* rawName = nullptr;
    const HRESULT named = moniker->GetDisplayName(nullptr, nullptr, &rawName);
    const std::unique_ptr<wchar_t, TaskMemoryFree> name(rawName, TaskMemoryFree{allocator.Get()});
    if (FAILED(named) || !name) throw std::runtime_error("Failed to get requesting url");
    return WideToAnsi(name.get(), wcslen(name.get()));
}

std::string GetRequestingUrl(IOleClientSite* clientSite) {
    std::string origin = GetPageAddress(clientSite);
    NormaliseUrl(origin);
    return origin;
}

}  // namespace OrvexWebAPI
