// Input on an image and its submission: the device keeps what was entered on
// the image shown, until it is cleared or the image goes, and answers it. A
// press and its release on the same button of a PIN pad enter that button's
// digit, and the digit that completes a pad's entry signals it (README.md,
// Events).
#include <optional>
#include <string>

#include "Device.h"
#include "EventChannel.h"
#include "Exports.h"

using namespace ZorSimDisplay;

namespace ZorSimDisplay {

bool AppendEntered(ShownImage& image, const std::string& digits) {
    const bool pad = image.fields.imageType == 1 || image.fields.imageType == 2;
    const size_t length = image.fields.captchaLength;
    if (!pad || length == 0) {
        image.entered += digits;
        return false;
    }
    if (image.entered.size() >= length) return false;
    image.entered += digits.substr(0, length - image.entered.size());
    return image.entered.size() == length;
}

}  // namespace ZorSimDisplay

namespace {

// The session's image of that id, or the status that says why there is none.
template <class Work>
MekStatus WithImage(uint32_t session, uint32_t imageId, Work&& work) {
    return WithDevice([&](Device& device) {
        const auto found = device.sessions.find(session);
        if (found == device.sessions.end()) return kUnknownSession;
        Session& shown = found->second;
        if (!shown.image || shown.image->fields.imageId != imageId) return kNoSuchImage;
        return work(device, *shown.image);
    });
}

std::optional<char> ButtonAt(const ShownImage& image, const uint16_t* point) {
    const int32_t x = point[0], y = point[1];
    for (const PadButton& button : image.buttons)
        if (x >= button.box.left && x < button.box.right && y >= button.box.top && y < button.box.bottom)
            return button.digit;
    return std::nullopt;
}

void SignalComplete(uint32_t session) { SignalInput(session, kMekOk, kEntryCompleteFlags); }

// Runs press on the shown image of that id, with the device locked; press
// answers whether it completed the entry, which is signalled once the lock is
// let go.
template <class Press>
MekStatus OnImage(uint32_t session, uint32_t imageId, const uint16_t* point, Press&& press) {
    if (point == nullptr) return kInvalidArgument;
    bool completed = false;
    const MekStatus status = WithImage(session, imageId, [&](Device& device, ShownImage& image) {
        device.lastInputSession = session;
        completed = press(image, ButtonAt(image, point));
        return kMekOk;
    });
    if (completed) SignalComplete(session);
    return status;
}

// UTF-16 units outside ASCII are kept as "?".
std::string AsciiOf(const wchar_t* text, uint32_t length) {
    std::string ascii;
    for (uint32_t i = 0; i < length; ++i) ascii += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return ascii;
}

void NoteSubmission(Device& device, uint32_t length, const wchar_t* text) {
    ZorSimDisplayView& counts = device.counts;
    ++counts.submitCalls;
    counts.lastSubmitLength = length;
    counts.lastSubmitHadText = text != nullptr ? 1 : 0;
    for (uint32_t i = 0; i < 32; ++i)
        counts.lastSubmitText[i] = text != nullptr && i < length ? static_cast<uint16_t>(text[i]) : 0;
}

// "<image id>:<input entered>", in ASCII.
std::string ResponseOf(const ShownImage& image) { return std::to_string(image.fields.imageId) + ":" + image.entered; }

bool Overstating() { return GetEnvironmentVariableA(kOverstateLengthsVariable, nullptr, 0) != 0; }

}  // namespace

extern "C" MekStatus MEK_API MEKMouseDown(uint32_t session, uint32_t imageId, const uint16_t* point) {
    return OnImage(session, imageId, point, [](ShownImage& image, std::optional<char> button) {
        image.pressed = button;
        return false;
    });
}

extern "C" MekStatus MEK_API MEKMouseUp(uint32_t session, uint32_t imageId, const uint16_t* point) {
    return OnImage(session, imageId, point, [](ShownImage& image, std::optional<char> button) {
        const bool entered = button && image.pressed == button;
        image.pressed.reset();
        return entered && AppendEntered(image, std::string(1, *button));
    });
}

// Text submitted is what the user typed for a captcha: it becomes the input
// entered on the image. Submitting without text keeps what was entered.
extern "C" MekStatus MEK_API MEKSubmitInput(uint32_t session, uint32_t imageId, uint32_t length, const wchar_t* text) {
    if (length != 0 && text == nullptr) return kInvalidArgument;
    return WithImage(session, imageId, [&](Device& device, ShownImage& image) {
        NoteSubmission(device, length, text);
        image.submitted = true;
        if (length != 0) {
            image.entered.clear();
            AppendEntered(image, AsciiOf(text, length));
        }
        return kMekOk;
    });
}

extern "C" MekStatus MEK_API MEKSubmitInputAndGetResponse(uint32_t session, uint32_t imageId, uint32_t* length,
                                                          uint8_t* buffer) {
    if (length == nullptr) return kInvalidArgument;
    const bool overstate = Overstating();
    WithDevice([](Device& device) { return ++device.counts.responseCalls; });
    return WithImage(session, imageId, [&](Device&, ShownImage& image) {
        image.submitted = true;
        const std::string response = ResponseOf(image);
        const uint32_t needed = static_cast<uint32_t>(response.size());
        if (buffer == nullptr) {
            *length = needed;
            return kMekOk;
        }
        if (*length < needed) {
            *length = needed;
            return kBufferTooSmall;
        }
        for (uint32_t i = 0; i < needed; ++i) buffer[i] = static_cast<uint8_t>(response[i]);
        *length = needed + (overstate ? 1 : 0);
        return kMekOk;
    });
}

extern "C" MekStatus MEK_API MEKClearInput(uint32_t session, uint32_t imageId) {
    return WithImage(session, imageId, [](Device&, ShownImage& image) {
        image.entered.clear();
        image.submitted = false;
        return kMekOk;
    });
}

extern "C" MekStatus MEK_API ZorSimDisplayEnterDigits(uint32_t session, uint32_t imageId, const char* digits) {
    if (digits == nullptr) return kInvalidArgument;
    bool completed = false;
    const MekStatus status = WithImage(session, imageId, [&](Device&, ShownImage& image) {
        completed = AppendEntered(image, digits);
        return kMekOk;
    });
    if (completed) SignalComplete(session);
    return status;
}
