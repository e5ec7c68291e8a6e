#pragma once
// OLE initialised for the thread that holds the control, as a container
// needs it, for as long as the object lives.
#include <ole2.h>

#include "HostError.h"

class OleSession {
public:
    OleSession() {
        const HRESULT hr = OleInitialize(nullptr);
        if (FAILED(hr)) throw HostFailure(L"cannot initialise OLE", static_cast<unsigned long>(hr));
    }
    OleSession(const OleSession&) = delete;
    OleSession& operator=(const OleSession&) = delete;
    ~OleSession() { OleUninitialize(); }
};
