#pragma once
// The rules of the updater's last-update time, free of the platform.
#include <cstdint>
#include <istream>

namespace OrvexWebAPI {

// Two days: agent work is refused once the last update is this old.
constexpr int64_t kUpdateOverdueSeconds = 172800;

// The time the updater recorded: one signed decimal number after optional
// white space, anything after it ignored. Text that does not begin with a
// number, or a number beyond 64 bits, reads as 0.
int64_t ReadUpdateTime(std::istream& in);

// Whether lastUpdate (seconds since 1970) lies kUpdateOverdueSeconds or more
// before now. A time in the future is not overdue; an age beyond 64 bits is.
bool IsOverdueAt(int64_t now, int64_t lastUpdate);

}  // namespace OrvexWebAPI
