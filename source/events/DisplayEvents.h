#pragma once
// Display events: the display library's callback, run on a thread of its
// own, posts a message to the control's window; the get-message hook calls
// the control's display-events function when the page's thread takes it.
#include <windows.h>

#include <cstdint>

#include "display/DisplayLibrary.h"

namespace OrvexWebAPI {

inline constexpr UINT kDisplayEventMessage = WM_USER + 42;

// Handed to MEKRegisterEvents. Posts the message for a record of status 0 or
// 36 with either of the two low flag bits set and answers 1; answers 0 for
// any other record. Reads only the record.
uint32_t MEK_API OnDisplayEvent(const void* eventRecord);

}  // namespace OrvexWebAPI
