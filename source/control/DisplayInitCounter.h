#pragma once
// The process-wide count of display initialisations held by the controls of
// the process: each control's successful mekInit calls not yet given back by
// its mekDeInit or its release, summed.
//
// Each change is one atomic step that also answers the count after it, and
// nothing waits or is held while the display library runs: a mekInit adds
// after the library answered, a mekDeInit takes back before it calls the
// library. A library that runs the page thread's messages meanwhile may
// therefore let script call mekInit or mekDeInit, or release another
// control, on the same thread.
#include <cstdint>

namespace OrvexWebAPI {

// One more initialisation held; answers the count after.
int32_t AddDisplayInitialisation();
// Gives back `count` initialisations a control held; answers the count
// after (0: they were the process's last).
int32_t GiveBackDisplayInitialisations(int32_t count);
int32_t DisplayInitCount();

}  // namespace OrvexWebAPI
