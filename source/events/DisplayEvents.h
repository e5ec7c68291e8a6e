#pragma once
// Display events: the display library's callback, run on a thread of its
// own, counts the event for the control's window and posts a message there;
// the get-message hook calls the control's display-events function when the
// page's thread takes a message that a count stands for.
#include <windows.h>

#include <cstdint>

#include "display/DisplayLibrary.h"

namespace OrvexWebAPI {

inline constexpr UINT kDisplayEventMessage = WM_USER + 42;

// Handed to MEKRegisterEvents. Posts the message for a record of status 0 or
// 36 with either of the two low flag bits set and answers 1; answers 0 for
// any other record. A window that no control is entered with gets nothing.
uint32_t MEK_API OnDisplayEvent(const void* eventRecord);

// One display event posted to window is taken; false for a message that no
// display event posted.
bool TakeDisplayEvent(HWND window);
// The window's messages are gone with it: so are its display events.
void DropDisplayEvents(HWND window);

}  // namespace OrvexWebAPI
