#pragma once
// The process-wide count of successful tavInit calls not yet matched by
// tavDeInit, shared by every control of the process.
//
// Two pages can run their controls on two threads. A tavInit or tavDeInit
// holds AgentInitHold (a mutex) from reading the count to writing it, the
// agent call in between included, so one page's agent initialisation never
// interleaves with another page's last deinitialisation.

#include <cstdint>
#include <mutex>

namespace OrvexWebAPI {

class AgentInitHold {
public:
    AgentInitHold();
    AgentInitHold(const AgentInitHold&) = delete;
    AgentInitHold& operator=(const AgentInitHold&) = delete;

    int32_t Count() const;
    void SetCount(int32_t count);

private:
    std::lock_guard<std::mutex> lock_;
};

// The count at this moment (taken under the lock), e.g. for the control's release.
int32_t AgentInitCount();

}  // namespace OrvexWebAPI
