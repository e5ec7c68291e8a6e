#include "platform/UpdateTime.h"

namespace OrvexWebAPI {

int64_t ReadUpdateTime(std::istream& in) {
    int64_t value = 0;
    if (!(in >> value)) return 0;
    return value;
}

bool IsOverdueAt(int64_t now, int64_t lastUpdate) {
    int64_t age = 0;
    if (__builtin_sub_overflow(now, lastUpdate, &age)) return lastUpdate < 0;
    return age >= kUpdateOverdueSeconds;
}

}  // namespace OrvexWebAPI
