#pragma once
// A page function as the control holds it: a dispatch object whose default
// member, called as a method, sends the call to the page and answers null at
// once (the page's answer is not waited for).
#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <memory>
#include <string>

#include "CallbackChannel.h"

class CallbackFunction : public IDispatch {
public:
    CallbackFunction(std::shared_ptr<CallbackChannel> channel, std::string handle)
        : channel_(std::move(channel)), handle_(std::move(handle)) {}
    virtual ~CallbackFunction() = default;

    IUnknown* InterfaceFor(REFIID riid);

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override;

private:
    void Send(const DISPPARAMS& params);

    std::shared_ptr<CallbackChannel> channel_;
    std::string handle_;
};

Microsoft::WRL::ComPtr<IDispatch> MakeCallbackFunction(std::shared_ptr<CallbackChannel> channel, std::string handle);
