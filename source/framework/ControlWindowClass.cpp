/*
 * Registers one window class for the first user and unregisters it with the last. Each
 * ControlWindowClassUse object adds one to a shared count in its constructor and takes it off in
 * its destructor, and both run under the same lock.
 */
#include "framework/ControlWindowClass.h"

#include <cstddef>
#include <mutex>

#include "framework/ModuleLock.h"
#include "framework/SlimLock.h"

namespace OrvexWebAPI {

namespace {

struct ClassUsers {
    SlimLock lock;
    size_t count = 0;
};

// A local static is built on first use, and the language lets only one thread build it.
ClassUsers& Users() {
    static ClassUsers users;
    return users;
}

}  // namespace

const wchar_t* ControlWindowClassUse::Name() { return L"ZorControlWindow"; }

ControlWindowClassUse::ControlWindowClassUse(WNDPROC procedure) {
    ClassUsers& users = Users();
    std::lock_guard<SlimLock> guard(users.lock);
    // Only the step from 0 to 1 registers. The lock is held until the registration is done, so a
    // second user cannot go on before it was tried.
    if (users.count++ > 0) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ModuleInstance();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = Name();
    // A failure shows when the window cannot be made.
    RegisterClassExW(&windowClass);
}

ControlWindowClassUse::~ControlWindowClassUse() {
    ClassUsers& users = Users();
    std::lock_guard<SlimLock> guard(users.lock);
    // The platform refuses to unregister a class that still has windows, so a control's window
    // must be gone before its use of the class ends.
    if (--users.count == 0) UnregisterClassW(Name(), ModuleInstance());
}

}  // namespace OrvexWebAPI
