#pragma once
// The border between automation values and JSObject: the only place where
// variants are made from values or read into them.
#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <memory>

#include "script/JSObject.h"

namespace OrvexWebAPI {

class AXJSConverter {
public:
    // The receiver owns what the variant holds. Objects and arrays become
    // read-only dispatch objects: over a copy, or over the value itself when
    // it is handed over (a finished result).
    static VARIANT ToVariant(const JSObject& value);
    static VARIANT ToVariant(JSObject&& value);
    // Script objects are read through their type information.
    static JSObject FromVariant(const VARIANT& value);

    // Holds a script function and makes it callable as a Function value.
    // Owned through shared pointers by whoever keeps the callback; its
    // Function value refers to it without owning it.
    class AXFuncBridge {
    public:
        // Throws BadTypeid for a null function.
        explicit AXFuncBridge(IDispatch* function);
        AXFuncBridge(const AXFuncBridge&) = delete;
        AXFuncBridge& operator=(const AXFuncBridge&) = delete;
        ~AXFuncBridge();

        const JSObject& GetFunction() const { return function_value_; }

    private:
        static bool InvokeFunction(void* context, const JSObject::List& arguments, JSObject& result);

        Microsoft::WRL::ComPtr<IDispatch> function_;
        JSObject function_value_;
    };
};

}  // namespace OrvexWebAPI
