#pragma once
// Standard input and output belong to the frames. Everything else that
// would print to standard output (the control, a device library, the C
// runtime) is sent to standard error instead, so that no stray byte gets
// between two frames.
#include <windows.h>

struct FrameStreams {
    HANDLE input;
    HANDLE output;
};

// Claims the streams; null handles when the process has none.
FrameStreams ClaimStandardStreams();
