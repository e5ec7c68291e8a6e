#include "control/MethodFrame.h"

#include "control/PluginRetCode.h"
#include "script/AXJSConverter.h"
#include "script/AnsiText.h"

namespace OrvexWebAPI {

ArgText::ArgText(BSTR text) {
    if (text != nullptr && SysStringLen(text) > 0) {
        text_ = BstrToAnsi(text);
        present_ = true;
    }
}

void MarkUnexpected(JSObject& result) noexcept {
    try {
        result.Property(kPluginRetCode) = JSObject(RetCode::Unexpected);
    } catch (...) {
        // Only a value that is no object can refuse; the frame's results are objects.
    }
}

void DeliverResult(const JSObject& result, VARIANT* out) noexcept {
    if (out == nullptr) return;
    VariantInit(out);
    try {
        *out = AXJSConverter::ToVariant(result);
    } catch (...) {
        out->vt = VT_NULL;
    }
}

}  // namespace OrvexWebAPI
