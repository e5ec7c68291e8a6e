#pragma once
// A picture of a window's client area as the screen shows it, written as a
// PNG through the platform's imaging codecs (WIC) and read back from that
// file, so that a page checks the file it got.
#include <windows.h>

#include <string>

// Writes the PNG to `path` and answers the pixels read back from it:
// "WIDTH HEIGHT " followed by six hexadecimal digits RRGGBB per pixel, row
// by row from the top left. HostError when a step fails.
std::wstring CaptureWindowPng(HWND window, const std::wstring& path);
