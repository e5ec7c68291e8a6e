#include "PageSession.h"

#include <ole2.h>
#include <urlmon.h>

#include <climits>
#include <cstdio>
#include <exception>
#include <utility>
#include <variant>

#include "CallArguments.h"
#include "DispatchFailure.h"
#include "FrameLimits.h"
#include "HostError.h"
#include "PageOrigin.h"
#include "SecureContext.h"
#include "ShortenedText.h"
#include "Utf16Text.h"
#include "VariantJson.h"
#include "framework/Owners.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::UniqueVariant;

namespace {

// wchar_t has 16 bits on Windows, so the text can be read as UTF-16 where it stands.
std::string Utf8(const std::wstring& text) {
    return Utf16ToUtf8(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

std::wstring Wide(const std::string& text) {
    const std::u16string wide = Utf8ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

std::string Describe(const InputEvent& event) {
    if (event.kind == InputEvent::Oversized)
        return "a message of " + std::to_string(event.length) + " bytes is over the limit of " +
               std::to_string(kMaxInputFrame) + " bytes: skipped";
    return "the input ended inside a message" +
           (event.length > 0 ? " of " + std::to_string(event.length) + " bytes" : std::string());
}

// The control is sited with the platform's own reading of the address, so
// what the platform cannot read is refused as the address it is; the text
// when it cannot.
std::optional<std::string> UnreadableUrl(const std::wstring& url) {
    ComPtr<IMoniker> moniker;
    const HRESULT hr = CreateURLMoniker(nullptr, url.c_str(), &moniker);
    if (SUCCEEDED(hr)) return std::nullopt;
    return Utf8(HostFailure(L"the page's address cannot be read as a URL", static_cast<unsigned long>(hr)).message);
}

// What was queued for the control's windows before they went (timers,
// posted events) runs out while the DLL is still loaded.
void DrainMessages() {
    constexpr DWORD kTeardownPumpMs = 200;
    const ULONGLONG deadline = GetTickCount64() + kTeardownPumpMs;
    MSG message;
    // Ends as soon as the queue is empty; the deadline is for messages that keep coming, which
    // would otherwise hold up the teardown.
    while (GetTickCount64() < deadline && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A method that fails with an exception hands these strings to the caller, who must free them.
// SysFreeString accepts null, so the zeroed struct of a call that filled in nothing needs no test.
struct ExceptionInfo {
    EXCEPINFO info{};
    ~ExceptionInfo() {
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
};

// The control may run a message loop in here; what the reader hands over
// meanwhile waits in the queue until this call has been answered. The
// dispatch is held for the call: the control may let go of itself in it.
HRESULT Invoke(const ComPtr<IDispatch> dispatch, const MethodInfo& method, CallArguments& args,
               UniqueVariant& result, ExceptionInfo& exception, UINT* argumentError) {
    return dispatch->Invoke(method.id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, args.Params(), result.get(),
                            &exception.info, argumentError);
}

}  // namespace

PageSession::PageSession(std::function<ControlFactory()> makeFactory, DisplayWindow& window, FrameWriter& writer)
    : makeFactory_(std::move(makeFactory)), window_(window), writer_(writer) {}

bool PageSession::Handle(const InputItem& item) {
    if (item.kind == InputItem::End) return false;
    if (item.kind == InputItem::WindowClosed) {
        try {
            EndDisplayForUser();
        } catch (const std::exception& error) {
            Failed(std::nullopt, error);
        }
        return true;
    }
    return HandleInput(item.event);
}

bool PageSession::HandleInput(const InputEvent& event) {
    if (event.kind != InputEvent::Frame) {
        const ErrorCode code = event.kind == InputEvent::Oversized ? kTooLarge : kBadCall;
        writer_.WriteError(std::nullopt, code, Describe(event));
        return true;
    }
    const Request request = ParseRequest(event.bytes);
    try {
        return HandleRequest(request);
    } catch (const std::exception& error) {
        const auto* call = std::get_if<CallRequest>(&request);
        Failed(call ? std::optional<std::int64_t>(call->id) : std::nullopt, error);
        return true;
    }
}

void PageSession::Failed(const std::optional<std::int64_t>& id, const std::exception& error) {
    Refuse(id, kHostError, std::string("the host failed: ") + error.what());
}

bool PageSession::HandleRequest(const Request& request) {
    if (std::holds_alternative<CloseRequest>(request)) return false;
    if (const auto* bad = std::get_if<BadRequest>(&request)) {
        Refuse(bad->id, bad->code, bad->error);
    } else if (const auto* open = std::get_if<OpenRequest>(&request)) {
        Open(*open);
    } else {
        Call(std::get<CallRequest>(request));
    }
    return true;
}

void PageSession::Refuse(const std::optional<std::int64_t>& id, ErrorCode code, const std::string& error) {
    writer_.WriteError(id, code, error);
}

// The page stays without a control: what it sends later gets the same answer.
void PageSession::RefuseOpen(ErrorCode code, const std::string& error) {
    refusal_ = Refusal{code, error};
    Refuse(std::nullopt, code, error);
}

void PageSession::Open(const OpenRequest& open) {
    if (refusal_) return Refuse(std::nullopt, refusal_->code, refusal_->error);
    if (control_) return Refuse(std::nullopt, kBadCall, "the page is open already: \"open\" comes once");
    if (!IsSecureContextUrl(open.url))
        return RefuseOpen(kRefusedContext,
                          "the page " + open.url +
                              " is no secure context: only https pages, and http pages on localhost, 127.x.y.z or "
                              "[::1], get the control");
    const std::wstring url = Wide(open.url);
    if (const std::optional<std::string> unreadable = UnreadableUrl(url))
        return RefuseOpen(kRefusedContext, "the control cannot be opened: " + *unreadable);
    try {
        OpenControl(open, url);
    } catch (const HostError& error) {
        Close();
        return RefuseOpen(kHostUnavailable, "the control cannot be opened: " + Utf8(error.message));
    }
    page_ = open.page;
    writer_.Write(OpenedMessage(open.page));
}

void PageSession::OpenControl(const OpenRequest& open, const std::wstring& url) {
    factory_.emplace(makeFactory_());
    window_.NameOrigin(Wide(PageOrigin(open.url)));
    RECT place{};
    GetClientRect(window_.Handle(), &place);
    control_ = std::make_unique<SitedControl>(factory_->Create(), window_.Handle(), place, url);
    methods_ = MethodTable::Of(control_->Dispatch().Get());
    channel_ = std::make_shared<CallbackChannel>(writer_, open.page);
}

void PageSession::Call(const CallRequest& call) {
    if (refusal_) return Refuse(call.id, refusal_->code, refusal_->error);
    if (!control_) return Refuse(call.id, kBadCall, "no page is open: the first message must be a successful \"open\"");
    const MethodInfo* method = methods_->Find(call.method);
    if (method == nullptr) return Refuse(call.id, kBadCall, "unknown method \"" + EchoedName(call.method) + "\"");
    CallArguments args(call.args, channel_);
    UniqueVariant result;
    ExceptionInfo exception;
    // Wine's type-info dispatch leaves this as it finds it.
    constexpr UINT kNoneNamed = UINT_MAX;
    UINT argumentError = kNoneNamed;
    const HRESULT hr = Invoke(control_->Dispatch(), *method, args, result, exception, &argumentError);
    if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW) && argumentError == kNoneNamed)
        argumentError = FindRefusedArgument(*args.Params(), *method);
    if (FAILED(hr))
        return Refuse(call.id, CodeOfDispatchFailure(hr),
                      DescribeDispatchFailure(call.method, *method, hr, argumentError,
                                              static_cast<UINT>(call.args.size()), exception.info));
    Answer(call, *result.get());
}

// The user's close ends the display session as the page would end it (the
// shown image released, then the session closed), so that the control and
// the display know it is gone; the page learns of it from "displayClosed".
// A window not shown has no session to end.
void PageSession::EndDisplayForUser() {
    if (!control_ || !window_.Shown()) return;
    CallForUser("mekCancelButton");
    CallForUser("mekCloseSession");
    window_.Hide();
    writer_.Write(DisplayClosedMessage(page_));
}

// Through the control's dispatch, as a page's call of the method goes; its
// answer is for no one.
void PageSession::CallForUser(const char* name) {
    const MethodInfo* method = methods_->Find(name);
    if (method == nullptr) return;
    CallArguments none({}, channel_);
    UniqueVariant result;
    ExceptionInfo exception;
    Invoke(control_->Dispatch(), *method, none, result, exception, nullptr);
}


void PageSession::Answer(const CallRequest& call, const VARIANT& value) {
    nlohmann::json answer;
    try {
        answer = JsonOf(value);
    } catch (const UnsendableValue& unsendable) {
        return Refuse(call.id, kHostError,
                      "the answer of " + call.method + " cannot be sent: it holds " + unsendable.what);
    }
    window_.Apply(DisplayWindowChangeAfter(call.method, answer));
    writer_.Write(ResultMessage(call.id, answer), call.id, "the answer of " + call.method);
}

// Each part is tested before use, so this also works after a half-finished open or when called
// twice. The control goes while its factory still stands.
void PageSession::Close() {
    window_.Hide();
    methods_.reset();
    if (control_) {
        control_->Close();
        control_.reset();
    }
    if (channel_) {
        // Calls are given this channel too, so it is closed outright and not merely let go.
        channel_->Close();
        channel_.reset();
    }
    if (factory_) {
        // Must come before Release: a message dispatched afterwards could lead into a DLL that is
        // no longer loaded.
        DrainMessages();
        if (!factory_->Release())
            std::fprintf(stderr, "zorbridge: warning: %s is still in use after the control was released\n",
                         Utf8(factory_->Name()).c_str());
        factory_.reset();
    }
}
