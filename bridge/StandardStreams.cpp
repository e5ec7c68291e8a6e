/*
 * Keeps a private duplicate of standard output for the frames, then points the C runtime's stdout
 * and the process's standard output handle at standard error.
 */
#include "StandardStreams.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

FrameStreams ClaimStandardStreams() {
    const HANDLE process = GetCurrentProcess();
    HANDLE output = nullptr;
    // Must come first: _dup2 closes the old output descriptor.
    if (!DuplicateHandle(process, GetStdHandle(STD_OUTPUT_HANDLE), process, &output, 0, FALSE, DUPLICATE_SAME_ACCESS))
        output = nullptr;
    std::fflush(stdout);
    _dup2(_fileno(stderr), _fileno(stdout));
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return FrameStreams{GetStdHandle(STD_INPUT_HANDLE), output};
}
