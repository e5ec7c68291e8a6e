#pragma once
// The frame every display wrapper runs in (display/CZORPluginMEK.h).
#include <optional>

#include "control/PluginException.h"
#include "display/CZORPluginMEK.h"

namespace OrvexWebAPI {

namespace DisplayFrame {

// "fnRetCode" of a result whose call never happened.
inline constexpr MekStatus kNoCallStatus = 34;

// "pluginRetCode" 13, "fnRetCode" 34: a result whose call never happened.
void WritePresets(JSObject& result);
// 10 without a library, 11 without the entry point, else 0; true for 0.
bool Admit(bool libraryLoaded, bool entryBound, JSObject& result);
void WriteStatus(JSObject& result, MekStatus status);
void MarkUnexpected(JSObject& result) noexcept;
void MarkCode(JSObject& result, int32_t code) noexcept;

}  // namespace DisplayFrame

template <class Entry, class Call, class After>
bool CZORPluginMEK::RunCall(Entry entry, JSObject& result, Call&& call, After&& after) const {
    try {
        DisplayFrame::WritePresets(result);
        if (!DisplayFrame::Admit(LibraryLoaded(), entry != nullptr, result)) return true;
        const std::optional<MekStatus> status = call(entry);
        if (!status) return true;
        DisplayFrame::WriteStatus(result, *status);
        after(*status);
    } catch (const ZOR::CPluginException& failure) {
        DisplayFrame::MarkCode(result, failure.pluginRetCode);
    } catch (...) {
        DisplayFrame::MarkUnexpected(result);
    }
    return true;
}

}  // namespace OrvexWebAPI
