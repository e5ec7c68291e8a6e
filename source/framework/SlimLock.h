#pragma once
// A lock for process-wide state that taking cannot fail (std::mutex may
// throw): usable in destructors and in final releases. Usable with
// std::lock_guard; constant-initialised, so a static one needs no start-up.
#include <windows.h>

namespace OrvexWebAPI {

class SlimLock {
public:
    SlimLock() = default;
    SlimLock(const SlimLock&) = delete;
    SlimLock& operator=(const SlimLock&) = delete;

    void lock() noexcept { AcquireSRWLockExclusive(&lock_); }
    void unlock() noexcept { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

}  // namespace OrvexWebAPI
