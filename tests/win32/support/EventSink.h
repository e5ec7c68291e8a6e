#pragma once
// A stand-in for a page's event function: records each event object it is
// called with (its properties read as script reads them), the thread it ran
// on and how deeply calls nested, and runs a test's action inside the call.
#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZorTest {

class EventSink : public IDispatch {
public:
    struct Event {
        DWORD thread = 0;
        // Properties of the event object; "<missing>" when it has none of that name.
        std::wstring appName;
        long dataSrc = -1;
        std::vector<uint8_t> data;  // b64Data decoded
        long callback = -1;
        long xCode = -1;  // pointer events
        long yCode = -1;
    };

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(InterlockedDecrement(&references_)); }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override;

    // A VT_DISPATCH variant holding the sink, for the control's setters.
    VARIANT AsArgument();
    LONG references() const { return references_; }

    std::vector<Event> events;
    int deepest = 0;
    std::function<void(const Event&)> onEvent;

private:
    LONG references_ = 1;
    int depth_ = 0;
};

// Dispatches what is queued for this thread until done() or timeoutMs passed;
// answers done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Dispatches for ms milliseconds.
void PumpFor(DWORD ms);

}  // namespace ZorTest
