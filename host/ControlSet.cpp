/*
 * Holds the controls made from one factory, each paired with the page object handed out for it.
 * Add creates, sites and wraps a control; Remove and WindowOf look it up again through the page
 * object; CloseAll closes what is left and only then releases the factory.
 */
#include "ControlSet.h"

#include <cstddef>
#include <utility>

#include "ConsoleText.h"
#include "HostError.h"
#include "PageObject.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr int kControlWidth = 320;
constexpr int kControlHeight = 240;
constexpr int kMargin = 10;
constexpr int kControlsPerRow = 3;

}  // namespace

ControlSet::ControlSet(ControlFactory factory, HWND window, std::optional<std::wstring> url, ScriptErrors& errors)
    : factory_(std::move(factory)), window_(window), url_(std::move(url)), errors_(errors) {}

RECT ControlSet::NextPlace() {
    // `placed_` is not lowered on removal. Slots 0, 1 and 2 start at 10, 340 and 670; the fourth
    // control starts at 10 again.
    const int slot = placed_++ % kControlsPerRow;
    const int left = kMargin + slot * (kControlWidth + kMargin);
    return RECT{left, kMargin, left + kControlWidth, kMargin + kControlHeight};
}

ComPtr<IDispatch> ControlSet::Add() {
    ComPtr<IUnknown> made = factory_.Create();
    auto control = std::make_unique<SitedControl>(std::move(made), window_, NextPlace(), url_);
    ComPtr<IDispatch> pageObject = MakePageObject(control->Dispatch(), errors_);
    // The entry is added last, so a step that throws before this leaves the list unchanged.
    controls_.push_back(PageControl{std::move(control), pageObject});
    return pageObject;
}

size_t ControlSet::IndexOf(IUnknown* object) const {
    ComPtr<IUnknown> identity;
    // The size of the list stands for "not found".
    if (object == nullptr || FAILED(object->QueryInterface(IID_PPV_ARGS(&identity)))) return controls_.size();
    size_t index = 0;
    while (index < controls_.size() && controls_[index].pageObject.Get() != identity.Get()) ++index;
    return index;
}

bool ControlSet::Remove(IUnknown* object) {
    const size_t index = IndexOf(object);
    if (index == controls_.size()) return false;
    // Taken out of the list before Close, so that a call back into the set meanwhile does not meet
    // a half-closed control.
    PageControl entry = std::move(controls_[index]);
    controls_.erase(controls_.begin() + static_cast<std::ptrdiff_t>(index));
    entry.control->Close();
    return true;
}

void ControlSet::CloseAll() {
    while (!controls_.empty()) {
        // Closes from the newest to the oldest.
        PageControl entry = std::move(controls_.back());
        controls_.pop_back();
        entry.control->Close();
    }
    if (!factory_.Release())
        WriteErrLine(L"zorhost: warning: " + factory_.Name() + L" is still in use after every control was released");
}

HWND ControlSet::WindowOf(IUnknown* object) const {
    const size_t index = IndexOf(object);
    return index == controls_.size() ? nullptr : controls_[index].control->Window();
}
