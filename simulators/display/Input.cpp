// Input on an image, submission and the remote session: they check their
// session and image and answer success. A press and its release on the same
// button of a PIN pad enter that button's digit.
#include <optional>

#include "Device.h"
#include "Exports.h"

using namespace ZorSimDisplay;

namespace {

MekStatus CheckImage(uint32_t session, uint32_t imageId) {
    return WithDevice([&](Device& device) {
        const auto found = device.sessions.find(session);
        if (found == device.sessions.end()) return kUnknownSession;
        const Session& shown = found->second;
        return shown.image && shown.image->fields.imageId == imageId ? kMekOk : kNoSuchImage;
    });
}

MekStatus CheckSession(uint32_t session) {
    return WithDevice([&](Device& device) { return device.sessions.count(session) != 0 ? kMekOk : kUnknownSession; });
}

std::optional<char> ButtonAt(const ShownImage& image, const uint16_t* point) {
    const int32_t x = point[0], y = point[1];
    for (const PadButton& button : image.buttons)
        if (x >= button.box.left && x < button.box.right && y >= button.box.top && y < button.box.bottom)
            return button.digit;
    return std::nullopt;
}

// Runs press on the shown image of that id, with the device locked.
template <class Press>
MekStatus OnImage(uint32_t session, uint32_t imageId, const uint16_t* point, Press&& press) {
    if (point == nullptr) return kInvalidArgument;
    return WithDevice([&](Device& device) {
        const auto found = device.sessions.find(session);
        if (found == device.sessions.end()) return kUnknownSession;
        std::optional<ShownImage>& image = found->second.image;
        if (!image || image->fields.imageId != imageId) return kNoSuchImage;
        device.lastInputSession = session;
        press(*image, ButtonAt(*image, point));
        return kMekOk;
    });
}

}  // namespace

extern "C" MekStatus MEK_API MEKMouseDown(uint32_t session, uint32_t imageId, const uint16_t* point) {
    return OnImage(session, imageId, point,
                   [](ShownImage& image, std::optional<char> button) { image.pressed = button; });
}

extern "C" MekStatus MEK_API MEKMouseUp(uint32_t session, uint32_t imageId, const uint16_t* point) {
    return OnImage(session, imageId, point, [](ShownImage& image, std::optional<char> button) {
        if (button && image.pressed == button) AppendEntered(image, *button);
        image.pressed.reset();
    });
}

extern "C" MekStatus MEK_API MEKSubmitInput(uint32_t session, uint32_t imageId, uint32_t, const wchar_t*) {
    return CheckImage(session, imageId);
}

extern "C" MekStatus MEK_API MEKSubmitInputAndGetResponse(uint32_t session, uint32_t imageId, uint32_t* length,
                                                          uint8_t*) {
    if (length == nullptr) return kInvalidArgument;
    *length = 0;
    return CheckImage(session, imageId);
}

extern "C" MekStatus MEK_API MEKClearInput(uint32_t session, uint32_t imageId) { return CheckImage(session, imageId); }

extern "C" MekStatus MEK_API MEKSetStreamKey(uint32_t session, uint32_t, const uint8_t*) {
    return CheckSession(session);
}

extern "C" MekStatus MEK_API MEKSubmitFrame(uint32_t session, uint32_t, const uint16_t* position, uint32_t,
                                            const uint8_t*) {
    return position == nullptr ? kInvalidArgument : CheckSession(session);
}

extern "C" MekStatus MEK_API MEKSendRecv(uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t*, uint32_t* replyLength,
                                         uint8_t*, uint32_t) {
    if (replyLength == nullptr) return kInvalidArgument;
    *replyLength = 0;
    return kMekOk;
}
