/*
 * Holds the one device and its mutex as function-local statics, built on first use, and lists
 * session ids in ascending order.
 */
#include "Device.h"

namespace ZorSimDisplay {

Device& TheDevice() {
    static Device device;
    return device;
}

std::vector<uint32_t> SessionIds(const Device& device) {
    std::vector<uint32_t> ids;
    for (const auto& entry : device.sessions) ids.push_back(entry.first);
    return ids;
}

std::mutex& DeviceLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace ZorSimDisplay
