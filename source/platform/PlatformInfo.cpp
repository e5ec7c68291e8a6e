/*
 * Turns the answer of a platform query into the script result object. Success codes are stored
 * first and the plugin code is overwritten on failure, so both codes are present whichever way the
 * query ends.
 */
#include "platform/PlatformInfo.h"

#include "control/PluginRetCode.h"

namespace OrvexWebAPI {

void FillPlatformInfo(JSObject& result, PlatformQuery query) {
    result.Property(kPluginRetCode) = JSObject(RetCode::Success);
    result.Property(kFnRetCode) = JSObject(0);
    try {
        std::string manufacturer;
        std::string model;
        std::string serialNumber;
        // On false the texts are dropped, even if the query had already filled maker or model.
        if (!query(manufacturer, model, serialNumber)) {
            result.Property(kPluginRetCode) = JSObject(RetCode::Unexpected);
            return;
        }
        result.Property("manufacturer") = JSObject(manufacturer);
        result.Property("model") = JSObject(model);
        result.Property("serialNumber") = JSObject(serialNumber);
    } catch (...) {
        // Ends every exception here, such as the ComError of PropertyText, so script sees a code
        // instead; "fnRetCode" stays 0.
        result.Property(kPluginRetCode) = JSObject(RetCode::Unexpected);
    }
}

void GetPlatformInfo(JSObject& result) { FillPlatformInfo(result, QueryPlatformInfo); }

}  // namespace OrvexWebAPI
