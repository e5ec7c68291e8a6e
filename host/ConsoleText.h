#pragma once
// Lines on the host's standard output and error, in UTF-8, flushed at once so
// that they interleave with the control's own output in order.
#include <string>

void PrepareConsole();
void WriteOutLine(const std::wstring& line);
void WriteErrLine(const std::wstring& line);
