#include "control/MethodFrame.h"

#include "control/PluginRetCode.h"
#include "script/AXJSConverter.h"
#include "script/AnsiText.h"

#include <utility>

namespace OrvexWebAPI {

// Text that converts to nothing (a string starting with a zero character)
// would reach the libraries as an empty string; it is absent like one.
ArgText::ArgText(BSTR text) : text_(BstrToAnsi(text)), present_(!text_.empty()) {}

void MarkUnexpected(JSObject& result) noexcept {
    try {
        result.Property(kPluginRetCode) = JSObject(RetCode::Unexpected);
    } catch (...) {
        // Only a result that is no object, or memory running out, refuses the code; it leaves as it is.
    }
}

void DeliverResult(JSObject&& result, VARIANT* out) noexcept {
    if (out == nullptr) return;
    VariantInit(out);
    try {
        *out = AXJSConverter::ToVariant(std::move(result));
    } catch (...) {
        out->vt = VT_NULL;
    }
}

}  // namespace OrvexWebAPI
