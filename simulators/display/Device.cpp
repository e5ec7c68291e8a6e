/*
 * Function-local statics give every caller the same device and lock.
 */
#include "Device.h"

namespace ZorSimDisplay {

Device& TheDevice() {
    static Device device;
    return device;
}

std::mutex& DeviceLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace ZorSimDisplay
