// The wrappers of input on a protected image: pointer presses and submitted text.
#include "display/DisplayCallFrame.h"
#include "display/ParsePair.h"

namespace OrvexWebAPI {

namespace {

// A point text that does not parse makes no call.
template <class Entry>
std::optional<MekStatus> CallWithPoint(Entry entry, uint32_t session, uint32_t imageId, const char* text) {
    Pair16 point;
    if (!ParsePair(text, point)) return std::nullopt;
    const uint16_t values[] = {point.first, point.second};
    return entry(session, imageId, values);
}

}  // namespace

bool CZORPluginMEK::MouseDown(uint32_t session, uint32_t imageId, const char* point, JSObject& result) {
    return RunCall(entry_points_.MEKMouseDown, result,
                   [&](MEKMouseDownFn down) { return CallWithPoint(down, session, imageId, point); });
}

bool CZORPluginMEK::MouseUp(uint32_t session, uint32_t imageId, const char* point, JSObject& result) {
    return RunCall(entry_points_.MEKMouseUp, result,
                   [&](MEKMouseUpFn up) { return CallWithPoint(up, session, imageId, point); });
}

bool CZORPluginMEK::SubmitInput(uint32_t session, uint32_t imageId, uint32_t length, const wchar_t* text,
                                JSObject& result) {
    return RunCall(entry_points_.MEKSubmitInput, result,
                   [&](MEKSubmitInputFn submit) { return std::optional(submit(session, imageId, length, text)); });
}

}  // namespace OrvexWebAPI
