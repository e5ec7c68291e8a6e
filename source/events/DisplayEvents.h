#pragma once
// Display events: while a control's session is open, the display library's
// callback, run on a thread of its own, keeps each event for the control's
// window under a key and posts the key there; the get-message hook calls
// the control's display-events function when the page's thread takes a
// message that carries a waiting key.
#include <windows.h>

#include <cstdint>

#include "display/DisplayLibrary.h"

namespace OrvexWebAPI {

class PendingDisplayEvents;

inline constexpr UINT kDisplayEventMessage = WM_USER + 42;

// Handed to MEKRegisterEvents. Posts the message for a record of status 0 or
// 36 with either of the two low flag bits set and answers 1; answers 0 for
// any other record. A window whose session is not open gets nothing.
uint32_t MEK_API OnDisplayEvent(const void* eventRecord);

// The window's session opens: from now on its events are kept and posted.
// Throws std::bad_alloc.
void OpenDisplayEvents(HWND window);
// The window's session or the window itself has ended: the events still
// waiting for it are dropped, and no later one is kept.
void CloseDisplayEvents(HWND window);

// The display event of the key a message to window carries, taken; false
// for a message that no display event posted, or posted for a session that
// has ended.
bool TakeDisplayEvent(HWND window, WPARAM key);

// The process's display events, posted and held back.
PendingDisplayEvents& DisplayEventsPending();

}  // namespace OrvexWebAPI
