#pragma once
// CZORPluginMEK: the control's adapter over the secure-display library. It
// loads the library from the install folder once, when it is made, and binds
// all of its entry points or none. Each wrapper runs one call frame: it
// presets "pluginRetCode" 13 and "fnRetCode" 34 (no call made), answers 10
// without a library and 11 without the entry point, otherwise 0 and the
// library's status unchanged; anything thrown becomes 13 with what was
// written kept. Every wrapper returns true.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "display/DisplayEntryPoints.h"
#include "framework/Owners.h"
#include "script/JSObject.h"

namespace OrvexWebAPI {

// What a page asks of a standard image; texts are null when absent.
struct StdImageRequest {
    int32_t imageType = 0;
    uint32_t imageId = 0;
    const char* position = nullptr;  // {x,y}
    const char* imageSize = nullptr;
    int32_t imageColor = 0;
    const char* buttonSize = nullptr;
    int32_t buttonColor = 0;
    int32_t fontColor = 0;
    int32_t captchaLength = 0;
    const char* logoSize = nullptr;
    const char* logo = nullptr;  // base64 pixels, 3 bytes each
    size_t logoLength = 0;       // bytes of the logo text
};

// What a page hands a remote display session; texts are null when absent,
// their lengths are byte counts.
struct RemoteSessionRequest {
    uint32_t initHandle = 0;
    uint32_t session = 0;
    uint32_t imageId = 0;
    const char* frame = nullptr;  // base64
    size_t frameLength = 0;
    const char* identifier = nullptr;  // base64
    size_t identifierLength = 0;
    const char* setup = nullptr;  // base64
    size_t setupLength = 0;
    const char* token = nullptr;  // base64
    size_t tokenLength = 0;
    const char* origin = nullptr;         // the page's, for the token file
    const char* tokenFileName = nullptr;  // read when no token text is given
    const char* framePosition = nullptr;  // {x,y}
    const char* imageSize = nullptr;      // {width,height}
};

// The largest reply a page may ask MEKSendRecv for: "Length" (twice the
// reply and 3) must fit in 32 bits.
inline constexpr int32_t kSendRecvReplyLimit = 0x3FFFFFFE;

class CZORPluginMEK {
public:
    // Never fails: a library that cannot be found, loaded or fully bound
    // leaves the adapter without one.
    explicit CZORPluginMEK(const char* platformTag);
    CZORPluginMEK(const CZORPluginMEK&) = delete;
    CZORPluginMEK& operator=(const CZORPluginMEK&) = delete;

    // Releases the library and forgets its entry points; clears the
    // initialised flag.
    void Unload();

    const std::string& PlatformTag() const { return platform_tag_; }
    bool LibraryLoaded() const { return static_cast<bool>(library_); }
    bool Initialised() const { return initialised_ != 0; }
    bool ImageActive() const { return image_active_ != 0; }
    const DisplayEntryPoints& EntryPoints() const { return entry_points_; }

    // Status 0: initialised, no image active.
    bool Init(uint32_t commsMode, const char* appletId, uint32_t& initHandle, JSObject& result);
    // Clears both flags whatever the status.
    bool DeInit(uint32_t initHandle, JSObject& result);
    bool EstablishSession(HWND window, uint32_t& session, uint32_t initHandle, JSObject& result);
    // Clears the image-active flag whatever the status.
    bool CloseSession(uint32_t session, JSObject& result);
    // Status 0: image active, "ImageId", and the record's width and height handed out.
    bool CreateStdImage(uint32_t session, const StdImageRequest& request, uint32_t& width, uint32_t& height,
                        JSObject& result);
    // A point text that ParsePair refuses calls nothing ("fnRetCode" 34).
    bool MouseDown(uint32_t session, uint32_t imageId, const char* point, JSObject& result);
    bool MouseUp(uint32_t session, uint32_t imageId, const char* point, JSObject& result);
    bool SubmitInput(uint32_t session, uint32_t imageId, uint32_t length, const wchar_t* text, JSObject& result);
    bool ReleaseImage(uint32_t session, uint32_t imageId, JSObject& result);
    bool ClearInput(uint32_t session, uint32_t imageId, JSObject& result);
    // Calls the library only while an image is active.
    bool RepaintImage(uint32_t session, uint32_t imageId, JSObject& result);
    // Status 0: "version".
    bool GetVersion(JSObject& result);
    // "status": the library's text in the ANSI code page, cut to 127 bytes
    // on a character boundary.
    bool StatusToString(int32_t status, JSObject& result);
    bool RegisterEvents(uint32_t session, MekEventCallback callback, HWND window, JSObject& result);
    // "ClientInput": the library's response as base64, empty when it has
    // none. A length the library reports beyond the buffer it was given is
    // never read past (13).
    bool SubmitInputAndGetResponse(uint32_t session, uint32_t imageId, JSObject& result);
    // Input from base64 text; an input length with no text calls nothing.
    // An expected length below 0 or above kSendRecvReplyLimit is refused
    // (12) before anything is allocated; a reply the library reports beyond
    // it is never read past (13). Status 0 and a reply: "b64MekData" and
    // "Length".
    bool SendRecv(uint32_t initHandle, uint32_t session, uint32_t dataType, const char* input, size_t inputLength,
                  int32_t expectedLength, uint32_t commandId, JSObject& result);
    // A frame decoded from base64 (over its own text) at a position text; no
    // frame or a position that does not parse calls nothing. Status 0: image active.
    bool SubmitFrame(uint32_t session, uint32_t imageId, const char* position, std::string frame, JSObject& result);
    // Opens the channel (MEKSendRecv with the channel setup frame), installs
    // the reply as the stream key, submits and repaints the first frame; each
    // step only after the one before answered 0. A step that cannot run for
    // want of its data (an empty key, a position that does not parse) answers
    // "fnRetCode" 34. An identifier or token too long for the frame answers
    // 12, a token file that cannot be had its code (20), memory running out
    // 14. Status 0: image active, the image size handed out.
    bool zorMEKRemoteMekSession(const RemoteSessionRequest& request, uint32_t& width, uint32_t& height,
                                JSObject& result);

private:
    void Load();
    // The steps of zorMEKRemoteMekSession after its frame admitted the call;
    // answers the last status, each step's written as it comes.
    std::optional<MekStatus> RunRemoteSequence(const RemoteSessionRequest& request, MEKSendRecvFn sendRecv,
                                               uint32_t& width, uint32_t& height, JSObject& result);
    // The frame around one library call: `call(entry)` answers the status,
    // or nothing when it made no call; `after(status)` runs once a status
    // was written.
    template <class Entry, class Call, class After>
    bool RunCall(Entry entry, JSObject& result, Call&& call, After&& after) const;
    template <class Entry, class Call>
    bool RunCall(Entry entry, JSObject& result, Call&& call) const {
        return RunCall(entry, result, call, [](MekStatus) {});
    }

    std::string platform_tag_;
    UniqueModule library_;
    uint8_t initialised_ = 0;
    uint8_t image_active_ = 0;
    DisplayEntryPoints entry_points_;
};

}  // namespace OrvexWebAPI
