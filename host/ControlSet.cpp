#include "ControlSet.h"

#include <utility>

#include "HostError.h"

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
    const int slot = placed_++ % kControlsPerRow;
    const int left = kMargin + slot * (kControlWidth + kMargin);
    return RECT{left, kMargin, left + kControlWidth, kMargin + kControlHeight};
}

ComPtr<IDispatch> ControlSet::Add() {
    ComPtr<IUnknown> made = factory_.Create();
    auto control = std::make_unique<SitedControl>(std::move(made), window_, NextPlace(), url_, errors_);
    ComPtr<IDispatch> dispatch = control->Dispatch();
    controls_.push_back(std::move(control));
    return dispatch;
}

bool ControlSet::Remove(IUnknown* object) {
    ComPtr<IUnknown> identity;
    if (object == nullptr || FAILED(object->QueryInterface(IID_PPV_ARGS(&identity)))) return false;
    for (auto it = controls_.begin(); it != controls_.end(); ++it) {
        if (!(*it)->Is(identity.Get())) continue;
        std::unique_ptr<SitedControl> control = std::move(*it);
        controls_.erase(it);
        control->Close();
        return true;
    }
    return false;
}

void ControlSet::CloseAll() {
    while (!controls_.empty()) {
        std::unique_ptr<SitedControl> control = std::move(controls_.back());
        controls_.pop_back();
        control->Close();
    }
    factory_.Release();
}

HWND ControlSet::WindowOf(IUnknown* object) const {
    ComPtr<IUnknown> identity;
    if (object == nullptr || FAILED(object->QueryInterface(IID_PPV_ARGS(&identity)))) return nullptr;
    for (const auto& control : controls_)
        if (control->Is(identity.Get())) return control->Window();
    return nullptr;
}
