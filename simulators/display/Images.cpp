// Standard images: laid out from their record, drawn into the session's
// window, drawn again, taken away.
#include <memory>
#include <utility>
#include <vector>

#include "Device.h"
#include "Drawing.h"
#include "EventChannel.h"
#include "Exports.h"
#include "PadLayout.h"

using namespace ZorSimDisplay;

namespace {

// Fails only when the record reader refuses the bytes. The image kind is not checked here:
// anything other than 3 is laid out as a pad, so the caller must check the kind before it keeps
// the result. The area runs from the position by the image size: position 10, 20 with an image of
// 200 x 150 gives {10, 20, 210, 170}.
std::optional<ShownImage> ImageOf(const uint8_t* record, uint32_t length, const uint16_t* position) {
    ShownImage image;
    std::vector<uint8_t> logo;
    if (!OrvexWebAPI::ReadStdImageRecord(record, length, image.fields, logo)) return std::nullopt;
    // A record without logo bytes leaves the pointer null. The bitmap is shared and const, so
    // copying a ShownImage for drawing does not copy its pixels.
    if (!logo.empty())
        image.logo =
            std::make_shared<const LogoBitmap>(logo, image.fields.logoSize.first, image.fields.logoSize.second);
    const int32_t left = position[0], top = position[1];
    image.area = {left, top, left + image.fields.imageSize.first, top + image.fields.imageSize.second};
    // A captcha gets digits and no buttons, so a mouse press on it finds no button to enter.
    if (image.fields.imageType == 3)
        image.captcha = CaptchaDigits(image.fields);
    else
        image.buttons = LayOutPad(image.fields, image.area);
    return image;
}

// Runs before the session and the record are checked, so refused calls are noted too. The full
// length is kept even when the bytes are cut to the size of lastRecord, and the rest is zeroed so
// that no earlier record shows through.
void NoteRecord(Device& device, const uint8_t* record, uint32_t length, const uint16_t* position) {
    ZorSimDisplayView& counts = device.counts;
    counts.lastRecordLength = length;
    counts.lastPosition[0] = position[0];
    counts.lastPosition[1] = position[1];
    for (uint32_t i = 0; i < sizeof counts.lastRecord; ++i) counts.lastRecord[i] = i < length ? record[i] : 0;
}

// The count is the real one, but at most 12 rows are written. Rows past the count keep what an
// earlier image left there, so a reader must stop at lastButtonCount; a captcha sets it to 0.
void NoteButtons(Device& device, const ShownImage& image) {
    ZorSimDisplayView& counts = device.counts;
    counts.lastButtonCount = static_cast<uint32_t>(image.buttons.size());
    for (size_t i = 0; i < image.buttons.size() && i < 12; ++i) {
        const PadButton& button = image.buttons[i];
        const int32_t values[5] = {button.digit - '0', button.box.left, button.box.top, button.box.right,
                                   button.box.bottom};
        for (int v = 0; v < 5; ++v) counts.lastButtons[i][v] = values[v];
    }
}

// What to draw, taken under the lock; drawn after it.
struct Drawing {
    // Window and image are filled in only when the status is kMekOk. The image is a copy, so
    // releasing or replacing the session's image once the lock is gone does not disturb the
    // drawing.
    MekStatus status = kMekOk;
    HWND window = nullptr;
    std::optional<ShownImage> image;
};

Drawing Refused(MekStatus status) {
    Drawing drawing;
    drawing.status = status;
    return drawing;
}

// Takes the device again to count, so it must run after the WithDevice call that made the drawing
// has returned. The status is tested first because a refused drawing has no image to dereference.
// Only a drawing that succeeded is counted.
MekStatus Draw(const Drawing& drawing) {
    if (drawing.status != kMekOk) return drawing.status;
    if (!IsWindow(drawing.window) || !DrawImage(drawing.window, *drawing.image)) return kWindowGone;
    WithDevice([](Device& device) { return ++device.counts.draws; });
    return kMekOk;
}

}  // namespace

extern "C" MekStatus MEK_API MEKCreateStdImage(uint32_t session, const uint16_t* position, const uint8_t* record,
                                               uint32_t recordLength, uint32_t, uint32_t) {
    if (position == nullptr || record == nullptr) return kInvalidArgument;
    return Draw(WithDevice([&](Device& device) {
        Drawing drawing;
        NoteRecord(device, record, recordLength, position);
        const auto found = device.sessions.find(session);
        if (found == device.sessions.end()) return Refused(kUnknownSession);
        std::optional<ShownImage> image = ImageOf(record, recordLength, position);
        if (!image) return Refused(kMalformedRecord);
        if (image->fields.imageType < 1 || image->fields.imageType > 3) return Refused(kUnsupportedImageKind);
        // Every refusal comes before this point, so a bad record leaves the image already shown,
        // and its input, as they were.
        Session& shown = found->second;
        if (shown.image) EraseImage(shown.window, shown.image->area);
        NoteButtons(device, *image);
        shown.image = std::move(image);
        drawing.window = shown.window;
        // Copied from the session, since the local image was moved from on the way in. If the
        // window turns out to be gone, the caller gets kWindowGone but the session still holds the
        // image.
        drawing.image = shown.image;
        return drawing;
    }));
}

extern "C" MekStatus MEK_API MEKRepaintImage(uint32_t session, uint32_t imageId) {
    return Draw(WithDevice([&](Device& device) {
        const auto found = device.sessions.find(session);
        if (found == device.sessions.end()) return Refused(kUnknownSession);
        const Session& shown = found->second;
        if (!shown.image || shown.image->fields.imageId != imageId) return Refused(kNoSuchImage);
        return Drawing{kMekOk, shown.window, shown.image};
    }));
}

// A standard image released before its input was submitted was cancelled by
// the user (the page's cancel reaches the device this way); a frame carries
// no entry.
extern "C" MekStatus MEK_API MEKReleaseImage(uint32_t session, uint32_t imageId) {
    bool cancelled = false;
    const MekStatus status = WithDevice([&](Device& device) {
        const auto found = device.sessions.find(session);
        if (found == device.sessions.end()) return kUnknownSession;
        Session& shown = found->second;
        if (!shown.image || shown.image->fields.imageId != imageId) return kNoSuchImage;
        const uint8_t kind = shown.image->fields.imageType;
        cancelled = kind >= 1 && kind <= 3 && !shown.image->submitted;
        EraseImage(shown.window, shown.image->area);
        shown.image.reset();
        return kMekOk;
    });
    if (cancelled) SignalInput(session, static_cast<uint32_t>(kEntryCancelled), kEntryCancelledFlags);
    return status;
}
