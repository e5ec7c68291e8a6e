/*
 * Builds the argument block for an IDispatch call from the parsed arguments of a message.
 * VariantOf makes one owned VARIANT for each argument, the constructor stores them and the
 * destructor clears them. Params() points into the stored vector, so this object must outlive the
 * call that uses it.
 */
#include "CallArguments.h"

#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <type_traits>

#include "CallbackFunction.h"
#include "Utf16Text.h"

namespace {

VARIANT Number(std::int64_t number) {
    VARIANT value;
    VariantInit(&value);
    // 2147483647 stays a VT_I4, while 2147483648 becomes a VT_R8. A double is exact for integers
    // up to 2^53; beyond that the value may be rounded.
    if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max()) {
        V_VT(&value) = VT_I4;
        V_I4(&value) = static_cast<LONG>(number);
    } else {
        V_VT(&value) = VT_R8;
        V_R8(&value) = static_cast<double>(number);
    }
    return value;
}

VARIANT VariantOf(const Argument& argument, const std::shared_ptr<CallbackChannel>& channel) {
    VARIANT value;
    VariantInit(&value);
    if (std::holds_alternative<std::nullptr_t>(argument)) {
        V_VT(&value) = VT_NULL;
    } else if (const bool* flag = std::get_if<bool>(&argument)) {
        V_VT(&value) = VT_BOOL;
        V_BOOL(&value) = *flag ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (const std::int64_t* integer = std::get_if<std::int64_t>(&argument)) {
        value = Number(*integer);
    } else if (const double* real = std::get_if<double>(&argument)) {
        V_VT(&value) = VT_R8;
        V_R8(&value) = *real;
    } else if (const std::string* text = std::get_if<std::string>(&argument)) {
        const std::u16string wide = Utf8ToUtf16(*text);
        // The explicit length keeps embedded null characters.
        BSTR bstr = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()), static_cast<UINT>(wide.size()));
        if (bstr == nullptr) throw std::bad_alloc();
        V_VT(&value) = VT_BSTR;
        V_BSTR(&value) = bstr;
    } else {
        const auto& callback = std::get<CallbackHandle>(argument);
        V_VT(&value) = VT_DISPATCH;
        // Detach hands the reference over to the variant, and VariantClear releases it later.
        V_DISPATCH(&value) = MakeCallbackFunction(channel, callback.handle).Detach();
    }
    return value;
}

}  // namespace

CallArguments::CallArguments(const std::vector<Argument>& args, const std::shared_ptr<CallbackChannel>& channel) {
    // With the room reserved, push_back cannot fail and lose a variant just made, which has no
    // destructor to free its string or object.
    values_.reserve(args.size());
    try {
        // Arguments (a, b, c) are stored as c, b, a, so rgvarg[0] is the last one.
        for (auto it = args.rbegin(); it != args.rend(); ++it) values_.push_back(VariantOf(*it, channel));
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so the values made so far are
        // cleared here.
        for (VARIANT& value : values_) VariantClear(&value);
        throw;
    }
    params_.rgvarg = values_.empty() ? nullptr : values_.data();
    params_.cArgs = static_cast<UINT>(values_.size());
}

CallArguments::~CallArguments() {
    for (VARIANT& value : values_) VariantClear(&value);
}
