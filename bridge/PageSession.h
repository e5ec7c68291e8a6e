#pragma once
// One page's side of the host: opened once with the address the browser
// reported, then the page's calls, one at a time, on the control's thread;
// closed when the page goes.
#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CallbackChannel.h"
#include "ControlFactory.h"
#include "DisplayWindow.h"
#include "FrameWriter.h"
#include "InputQueue.h"
#include "Messages.h"
#include "MethodTable.h"
#include "SitedControl.h"

class PageSession {
public:
    // `makeFactory` is asked for the control's class object when the page
    // opens. `window` and `writer` outlive the session.
    PageSession(std::function<ControlFactory()> makeFactory, DisplayWindow& window, FrameWriter& writer);
    PageSession(const PageSession&) = delete;
    PageSession& operator=(const PageSession&) = delete;
    ~PageSession() { Close(); }

    // Handles what the reader handed over, or the user's close of the
    // window; false once the page has closed (a "close", the end of the
    // input) and nothing more is to be handled.
    bool Handle(const InputItem& item);
    // Hides the window, releases the control and its page functions, then
    // the class object.
    // A DLL still in use afterwards is reported on standard error.
    void Close();

private:
    bool HandleInput(const InputEvent& event);
    bool HandleRequest(const Request& request);
    void EndDisplayForUser();
    void CallForUser(const char* name);
    void Failed(const std::optional<std::int64_t>& id, const std::exception& error);
    void Open(const OpenRequest& open);
    void OpenControl(const OpenRequest& open, const std::wstring& url);
    void Call(const CallRequest& call);
    void Answer(const CallRequest& call, const VARIANT& value);
    void Refuse(const std::optional<std::int64_t>& id, ErrorCode code, const std::string& error);
    void RefuseOpen(ErrorCode code, const std::string& error);

    std::function<ControlFactory()> makeFactory_;
    DisplayWindow& window_;
    FrameWriter& writer_;
    std::optional<ControlFactory> factory_;
    std::unique_ptr<SitedControl> control_;
    std::optional<MethodTable> methods_;
    std::shared_ptr<CallbackChannel> channel_;
    // The page's id from its "open", named in the messages it did not ask for.
    std::string page_;
    // Why the page has no control, once an open failed: every later message
    // is answered with it.
    struct Refusal {
        ErrorCode code;
        std::string error;
    };
    std::optional<Refusal> refusal_;
};
