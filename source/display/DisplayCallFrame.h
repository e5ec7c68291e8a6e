#pragma once
// The frame every display wrapper runs in (display/CZORPluginMEK.h).
#include <optional>

#include "display/CZORPluginMEK.h"

namespace OrvexWebAPI {

namespace DisplayFrame {

// "pluginRetCode" 13, "fnRetCode" 34: a result whose call never happened.
void WritePresets(JSObject& result);
// 10 without a library, 11 without the entry point, else 0; true for 0.
bool Admit(bool libraryLoaded, bool entryBound, JSObject& result);
void WriteStatus(JSObject& result, MekStatus status);
void MarkUnexpected(JSObject& result) noexcept;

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
    } catch (...) {
        DisplayFrame::MarkUnexpected(result);
    }
    return true;
}

}  // namespace OrvexWebAPI
