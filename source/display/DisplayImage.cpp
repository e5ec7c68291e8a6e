// The wrappers of protected images: the standard image and its record,
// repaint, release and clearing.
#include <cstdio>
#include <vector>

#include "display/DisplayCallFrame.h"
#include "display/ParsePair.h"
#include "display/StdImageRecord.h"
#include "script/Base64.h"

namespace OrvexWebAPI {

namespace {

// These lines go to the debug output whatever the log setting, unprefixed.
template <class... Values>
void DebugLine(const char* format, Values... values) {
    // snprintf cuts a longer line to 95 characters and still terminates it.
    char line[96];
    std::snprintf(line, sizeof line, format, values...);
    OutputDebugStringA(line);
}

// A missing or refused text counts as {0,0}.
Pair16 PairOf(const char* text) {
    Pair16 pair;
    // Reset on refusal, so the result is {0,0} whatever the parser left in the pair.
    if (!ParsePair(text, pair)) pair = Pair16{};
    return pair;
}

// The logo's pixels when they decode to exactly width x height x 3 bytes; none otherwise.
std::vector<uint8_t> LogoPixels(const StdImageRequest& request, Pair16 logoSize) {
    if (request.logoLength == 0 || request.logo == nullptr) return {};
    std::vector<uint8_t> pixels = DecodeBase64(request.logo, request.logoLength);
    // A 10 x 4 logo must decode to 120 bytes. A missing or refused logo size counts as {0,0} and
    // calls for 0 bytes, so pixels sent without a size are dropped, and the image is still created
    // without them.
    if (pixels.size() != LogoByteCount(logoSize)) {
        DebugLine("CreateStad : Invalid logo length provided");
        return {};
    }
    return pixels;
}

std::vector<uint8_t> RecordOf(const StdImageRequest& request) {
    StdImageFields fields;
    fields.imageType = static_cast<uint8_t>(request.imageType);
    fields.imageId = request.imageId;
    fields.imageSize = PairOf(request.imageSize);
    fields.buttonSize = PairOf(request.buttonSize);
    fields.captchaLength = static_cast<uint8_t>(request.captchaLength);
    // Colours keep their bit pattern: -1 from the page becomes 0xFFFFFFFF.
    fields.imageColor = static_cast<uint32_t>(request.imageColor);
    fields.buttonColor = static_cast<uint32_t>(request.buttonColor);
    fields.fontColor = static_cast<uint32_t>(request.fontColor);
    fields.logoSize = PairOf(request.logoSize);
    // This counts base64 characters, while the line after decoding counts pixel bytes: 160
    // characters without padding give 120 bytes.
    DebugLine("logo buffer len %d", static_cast<int>(request.logoLength));
    const std::vector<uint8_t> logo = LogoPixels(request, fields.logoSize);
    if (!logo.empty()) DebugLine("Copying logo buffer %d", static_cast<int>(logo.size()));
    return BuildStdImageRecord(fields, logo.data(), logo.size());
}

}  // namespace

bool CZORPluginMEK::CreateStdImage(uint32_t session, const StdImageRequest& request, uint32_t& width, uint32_t& height,
                                   JSObject& result) {
    // Declared outside both lambdas: the first parses the size before the call, the second hands
    // the same values out once the status is known.
    Pair16 size;
    return RunCall(
        entry_points_.MEKCreateStdImage, result,
        [&](MEKCreateStdImageFn create) {
            const Pair16 position = PairOf(request.position);
            size = PairOf(request.imageSize);
            const std::vector<uint8_t> record = RecordOf(request);
            const uint16_t point[] = {position.first, position.second};
            return std::optional(create(session, point, record.data(), static_cast<uint32_t>(record.size()), 0, 0));
        },
        [&](MekStatus status) {
            // On any other status width, height and the image-active flag keep their earlier
            // values, and no "ImageId" is written.
            if (status != kMekOk) return;
            image_active_ = 1;
            width = size.first;
            height = size.second;
            // Script receives a signed number, so an id of 0x80000000 or more shows up negative.
            result.Property("ImageId") = JSObject(static_cast<int32_t>(request.imageId));
        });
}

bool CZORPluginMEK::RepaintImage(uint32_t session, uint32_t imageId, JSObject& result) {
    return RunCall(entry_points_.MEKRepaintImage, result, [&](MEKRepaintImageFn repaint) -> std::optional<MekStatus> {
        // Answers "pluginRetCode" 0 with "fnRetCode" 34, since the frame admitted the call but
        // none was made. The flag is one for the whole adapter: neither the session nor the image
        // id is compared with the image that set it.
        if (image_active_ == 0) return std::nullopt;
        return repaint(session, imageId);
    });
}

bool CZORPluginMEK::ReleaseImage(uint32_t session, uint32_t imageId, JSObject& result) {
    // The library's status is passed on unread, and the image-active flag is left as it was.
    return RunCall(entry_points_.MEKReleaseImage, result,
                   [&](MEKReleaseImageFn release) { return std::optional(release(session, imageId)); });
}

bool CZORPluginMEK::ClearInput(uint32_t session, uint32_t imageId, JSObject& result) {
    // Needs no active image on this side: the ids go straight to the library, which answers for
    // them with its status.
    return RunCall(entry_points_.MEKClearInput, result,
                   [&](MEKClearInputFn clear) { return std::optional(clear(session, imageId)); });
}

}  // namespace OrvexWebAPI
