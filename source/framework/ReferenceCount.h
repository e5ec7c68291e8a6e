#pragma once
// The steps every COM identity of the framework shares: answering a query
// from an interface table, dropping a reference and ending the object.
#include <windows.h>
#include <unknwn.h>

#include "framework/EntryPointGuard.h"

namespace OrvexWebAPI {

// found is the table's answer for the identifier, or null.
inline HRESULT AnswerQuery(IUnknown* found, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = found;
    if (found == nullptr) return E_NOINTERFACE;
    found->AddRef();
    return S_OK;
}

// The last reference runs destroy with the count held at 1, so that calls out
// of a final release cannot destroy the object a second time.
template <class Destroy>
ULONG DropReference(volatile LONG& references, Destroy&& destroy) {
    const LONG left = InterlockedDecrement(&references);
    if (left == 0) {
        references = 1;
        destroy();
    }
    return static_cast<ULONG>(left);
}

// The object's final release, then its destruction: a final release that
// throws still destroys the object, and nothing leaves Release.
template <class Object>
void FinishObject(Object* object) noexcept {
    GuardEntryPoint([object] { object->FinalRelease(); });
    delete object;
}

}  // namespace OrvexWebAPI
