#pragma once
// The agent library the control loaded, to which the floor hands a package
// as tavInstall does: installing a package is the agent reading it, which
// no control can leave out. The floor holds the library while it uses it.
#include <windows.h>

#include "agent/AgentLibrary.h"
#include "framework/Owners.h"

class FloorAgent {
public:
    // TAV_Install's status into status; false when no agent library is
    // loaded in the process, or it has no TAV_Install.
    bool Install(const char* appletId, const wchar_t* path, TavStatus& status);

private:
    OrvexWebAPI::UniqueModule library_;
    TAV_InstallFn install_ = nullptr;
};
