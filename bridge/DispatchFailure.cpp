/*
 * Turns a failed dispatch call into an error code and a sentence about the refused argument.
 * Dispatch stores arguments last first, so indexes here run opposite to the page's order, and
 * Argument turns them back. FindRefusedArgument yields such an index for DescribeDispatchFailure,
 * or the count when nothing stands out, which then reads as "an argument".
 */
#include "DispatchFailure.h"

#include <cstdio>

#include "Utf16Text.h"

namespace {

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// With three arguments, index 2 gives "argument 1" and index 0 gives "argument 3". An index at or
// past the count would wrap the unsigned subtraction, so it names no position.
std::string Argument(UINT argumentError, UINT count) {
    if (argumentError >= count) return "an argument";
    return "argument " + std::to_string(count - argumentError);
}

std::string Description(const EXCEPINFO& exception) {
    if (exception.bstrDescription == nullptr) return std::string();
    return Utf16ToUtf8(reinterpret_cast<const char16_t*>(exception.bstrDescription),
                       SysStringLen(exception.bstrDescription));
}

}  // namespace

UINT FindRefusedArgument(const DISPPARAMS& params, const MethodInfo& info) {
    const UINT count = params.cArgs;
    for (UINT position = 0; position < count && position < info.types.size(); ++position) {
        const VARTYPE type = info.types[position];
        if (type == VT_VARIANT) continue;
        // The page's first of three arguments sits at index 2.
        const UINT index = count - 1 - position;
        VARIANT converted;
        VariantInit(&converted);
        // Converts into a scratch variant, so the caller's arguments stay as they were; clearing
        // it frees whatever the conversion allocated, such as a string.
        const HRESULT hr = VariantChangeType(&converted, &params.rgvarg[index], 0, type);
        VariantClear(&converted);
        if (FAILED(hr)) return index;
    }
    return count;
}

std::string DescribeDispatchFailure(const std::string& method, const MethodInfo& info, HRESULT hr, UINT argumentError,
                                    UINT count, const EXCEPINFO& exception) {
    const std::string takes =
        method + " takes " + std::to_string(info.parameters) + " argument" + (info.parameters == 1 ? "" : "s");
    switch (hr) {
        case DISP_E_BADPARAMCOUNT:
        case DISP_E_PARAMNOTOPTIONAL: return takes + ", not " + std::to_string(count);
        case DISP_E_TYPEMISMATCH:
            return method + ": " + Argument(argumentError, count) + " has a type the method cannot take";
        case DISP_E_OVERFLOW: return method + ": " + Argument(argumentError, count) + " is out of range";
        case DISP_E_EXCEPTION: {
            const std::string description = Description(exception);
            return method + " failed" + (description.empty() ? std::string() : ": " + description);
        }
        default: return method + " failed (" + Hex(hr) + ")";
    }
}

ErrorCode CodeOfDispatchFailure(HRESULT hr) {
    switch (hr) {
        case DISP_E_BADPARAMCOUNT:
        case DISP_E_PARAMNOTOPTIONAL:
        case DISP_E_TYPEMISMATCH:
        case DISP_E_OVERFLOW: return kArgumentRefused;
        default: return kHostError;
    }
}
