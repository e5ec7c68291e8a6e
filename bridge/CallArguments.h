#pragma once
// A call's arguments as the control's dispatch takes them: variants in
// reverse order, numbers that fit as 32-bit integers, others as doubles (as
// script passes them), callbacks as function objects of the page. The
// platform's type-information dispatch then coerces them to the declared
// types or refuses them.
#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <vector>

#include "CallbackChannel.h"
#include "Messages.h"

class CallArguments {
public:
    CallArguments(const std::vector<Argument>& args, const std::shared_ptr<CallbackChannel>& channel);
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;
    ~CallArguments();

    DISPPARAMS* Params() { return &params_; }

private:
    std::vector<VARIANT> values_;
    DISPPARAMS params_{};
};
