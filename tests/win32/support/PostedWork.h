#pragma once
// Work that runs on this thread when its messages are dispatched, as a page's
// script or a control's release would while a library pumps the thread's
// messages inside a call:
//
//   ZorTest::PostedWork posted;
//   posted.Post([&] { control->tavDeInit(answer.put()); });
//   library call that pumps messages  // runs the tavDeInit inside it
//
// The work is posted to a message-only window of the object's own, in order;
// work not run when the object goes is dropped with the window.
#include <windows.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace ZorTest {

class PostedWork {
public:
    PostedWork()
        : window_(CreateWindowExW(0, ClassName(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                  nullptr)) {
        if (window_ != nullptr) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~PostedWork() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    PostedWork(const PostedWork&) = delete;
    PostedWork& operator=(const PostedWork&) = delete;

    // False when it could not be posted.
    bool Post(std::function<void()> work) {
        if (window_ == nullptr || !PostMessageW(window_, kRun, 0, 0)) return false;
        pending_.push_back(std::move(work));
        return true;
    }
    // Posted and not run yet.
    size_t Pending() const { return pending_.size(); }

private:
    static constexpr UINT kRun = WM_APP + 1;

    static const wchar_t* ClassName() {
        static const wchar_t kName[] = L"ZorTestPostedWork";
        static const bool registered = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = Procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = kName;
            return RegisterClassW(&windowClass) != 0;
        }();
        (void)registered;
        return kName;
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != kRun) return DefWindowProcW(window, message, wParam, lParam);
        auto* self = reinterpret_cast<PostedWork*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && !self->pending_.empty()) {
            const std::function<void()> work = std::move(self->pending_.front());
            self->pending_.pop_front();
            work();
        }
        return 0;
    }

    std::deque<std::function<void()>> pending_;
    HWND window_;
};

}  // namespace ZorTest
