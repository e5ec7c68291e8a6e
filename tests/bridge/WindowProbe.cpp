// What a user sees of the native host's window, and presses on it as a user
// makes them, from outside the host's process:
//   list         one line per host window: "visible" or "hidden", a blank,
//                its title (UTF-8)
//   press X Y    a left click at the client point X,Y of the visible one
//   close        the visible one's close, as its title bar's button asks it
// Exit status 0, or 1 with a message on standard error.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "HostError.h"
#include "PointerInput.h"

namespace {

constexpr wchar_t kHostWindowClass[] = L"zorbridgeDisplay";

BOOL CALLBACK Collect(HWND window, LPARAM found) {
    wchar_t name[64] = {};
    if (GetClassNameW(window, name, 64) > 0 && std::wcscmp(name, kHostWindowClass) == 0)
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

std::vector<HWND> HostWindows() {
    std::vector<HWND> found;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string Utf8Title(HWND window) {
    std::wstring title(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    title.resize(static_cast<size_t>(GetWindowTextW(window, &title[0], static_cast<int>(title.size()))));
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, title.data(), static_cast<int>(title.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, title.data(), static_cast<int>(title.size()), &text[0], length, nullptr, nullptr);
    return text;
}

int List() {
    for (HWND window : HostWindows())
        std::printf("%s %s\n", IsWindowVisible(window) ? "visible" : "hidden", Utf8Title(window).c_str());
    return 0;
}

HWND VisibleHostWindow() {
    for (HWND window : HostWindows())
        if (IsWindowVisible(window)) return window;
    std::fprintf(stderr, "window_probe: no host window is visible\n");
    return nullptr;
}

int Press(const wchar_t* x, const wchar_t* y) {
    const HWND window = VisibleHostWindow();
    if (window == nullptr) return 1;
    try {
        ClickAt(window, POINT{std::wcstol(x, nullptr, 10), std::wcstol(y, nullptr, 10)});
    } catch (const HostError& error) {
        std::fprintf(stderr, "window_probe: %ls\n", error.message.c_str());
        return 1;
    }
    return 0;
}

// The title bar's button reaches the window as this system command, in its
// queue: posted, so that the probe never waits on a host busy in a method.
int Close() {
    const HWND window = VisibleHostWindow();
    if (window == nullptr) return 1;
    if (PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0)) return 0;
    std::fprintf(stderr, "window_probe: the close cannot be posted (%lu)\n", GetLastError());
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wcscmp(argv[1], L"list") == 0) return List();
    if (argc == 4 && std::wcscmp(argv[1], L"press") == 0) return Press(argv[2], argv[3]);
    if (argc == 2 && std::wcscmp(argv[1], L"close") == 0) return Close();
    std::fprintf(stderr, "usage: window_probe list | press X Y | close\n");
    return 1;
}
