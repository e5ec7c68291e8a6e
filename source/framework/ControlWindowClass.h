#pragma once
// The window class of the controls, registered with the module's instance
// while at least one control exists: a class must not outlive the code of its
// window procedure. Controls on several page threads share the one class, so
// the count of users is guarded by a lock.
#include <windows.h>

namespace OrvexWebAPI {

class ControlWindowClassUse {
public:
    explicit ControlWindowClassUse(WNDPROC procedure);
    ~ControlWindowClassUse();
    ControlWindowClassUse(const ControlWindowClassUse&) = delete;
    ControlWindowClassUse& operator=(const ControlWindowClassUse&) = delete;

    static const wchar_t* Name();
};

}  // namespace OrvexWebAPI
