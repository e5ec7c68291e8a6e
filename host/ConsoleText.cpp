#include "ConsoleText.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "TextCodec.h"

namespace {

void WriteLine(FILE* stream, const std::wstring& line) {
    std::string bytes = ToUtf8(line);
    bytes += '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

}  // namespace

// Binary mode: lines end in "\n" alone, as the tools reading them expect.
void PrepareConsole() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

void WriteOutLine(const std::wstring& line) { WriteLine(stdout, line); }

void WriteErrLine(const std::wstring& line) { WriteLine(stderr, line); }
