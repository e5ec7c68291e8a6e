#pragma once
// The frame every result-returning scriptable method runs: the result starts
// Null, any exception becomes "pluginRetCode" 13 with what was written kept,
// the result leaves as a variant, and the method always reports success.
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <utility>

#include "script/JSObject.h"

namespace OrvexWebAPI {

// A string argument as the methods take it: missing and empty are both absent.
// Converting can throw, so it is made inside the frame's work.
class ArgText {
public:
    explicit ArgText(BSTR text);
    // Null when absent.
    const char* get() const { return present_ ? text_.c_str() : nullptr; }
    bool present() const { return present_; }
    const std::string& str() const { return text_; }

private:
    std::string text_;
    bool present_ = false;
};

// Hands the finished result over into out (when given); never throws.
void DeliverResult(JSObject&& result, VARIANT* out) noexcept;
void MarkUnexpected(JSObject& result) noexcept;

template <class Work>
HRESULT RunResultMethod(VARIANT* out, Work&& work) noexcept {
    JSObject result;
    try {
        work(result);
    } catch (...) {
        MarkUnexpected(result);
    }
    DeliverResult(std::move(result), out);
    return S_OK;
}

}  // namespace OrvexWebAPI
