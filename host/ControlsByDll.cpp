/*
 * Turns a DLL path named by the page into a control, with one ControlSet per distinct full path.
 * Add passes the page's own DLL to `own_` and looks up other paths in `sets_`. Remove and CloseAll
 * work on `sets_` alone, so the controls in `own_` are left to its owner.
 */
#include "ControlsByDll.h"

#include "HostError.h"

using Microsoft::WRL::ComPtr;

namespace {

std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) throw HostFailure(L"no such path: " + path, GetLastError());
    // `size` counts the closing null and `length` does not: for C:\a.dll they are 9 and 8.
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size) throw HostFailure(L"no such path: " + path, GetLastError());
    full.resize(length);
    return full;
}

bool SamePath(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

ControlsByDll::ControlsByDll(ControlSet& own, const std::optional<std::wstring>& ownPath, HWND window,
                             std::optional<std::wstring> url, ScriptErrors& errors)
    : own_(own), window_(window), url_(std::move(url)), errors_(errors) {
    if (ownPath) ownPath_ = FullPath(*ownPath);
}

ComPtr<IDispatch> ControlsByDll::Add(const std::wstring& path) {
    const std::wstring full = FullPath(path);
    if (ownPath_ && SamePath(full, *ownPath_)) return own_.Add();
    for (auto& entry : sets_)
        if (SamePath(entry.first, full)) return entry.second->Add();
    auto set = std::make_unique<ControlSet>(ControlFactory::FromDll(full), window_, url_, errors_);
    ComPtr<IDispatch> control = set->Add();
    // Stored only once the first control exists: if set->Add() throws, the new set is destroyed
    // here and `sets_` stays as it was.
    sets_.emplace_back(full, std::move(set));
    return control;
}

bool ControlsByDll::Remove(IUnknown* control) {
    for (auto& entry : sets_)
        if (entry.second->Remove(control)) return true;
    return false;
}

void ControlsByDll::CloseAll() {
    while (!sets_.empty()) {
        // Taken out of `sets_` before it is closed, so that code run by the closing finds no
        // half-closed set there.
        std::unique_ptr<ControlSet> set = std::move(sets_.back().second);
        sets_.pop_back();
        set->CloseAll();
    }
}
