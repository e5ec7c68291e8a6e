#include "display/DisplayCallFrame.h"

#include "control/PluginRetCode.h"

namespace OrvexWebAPI {

namespace DisplayFrame {

void WritePresets(JSObject& result) {
    result.Property(kPluginRetCode) = JSObject(RetCode::Unexpected);
    result.Property(kFnRetCode) = JSObject(kNoCallStatus);
}

bool Admit(bool libraryLoaded, bool entryBound, JSObject& result) {
    const int32_t verdict = !libraryLoaded ? RetCode::LibraryNotLoaded
                            : !entryBound  ? RetCode::EntryPointMissing
                                           : RetCode::Success;
    result.Property(kPluginRetCode) = JSObject(verdict);
    return verdict == RetCode::Success;
}

void WriteStatus(JSObject& result, MekStatus status) { result.Property(kFnRetCode) = JSObject(status); }

void MarkUnexpected(JSObject& result) noexcept { MarkCode(result, RetCode::Unexpected); }

void MarkCode(JSObject& result, int32_t code) noexcept {
    try {
        result.Property(kPluginRetCode) = JSObject(code);
    } catch (...) {
        // Only a result that could not even take its presets gets here; it
        // reaches script as the method frame leaves it.
    }
}

}  // namespace DisplayFrame

}  // namespace OrvexWebAPI
