#pragma once
// The rules of the updater's last-update time, free of the platform.
#include <cstddef>
#include <cstdint>

namespace OrvexWebAPI {

// Two days: agent work is refused once the last update is this old.
constexpr int64_t kUpdateOverdueSeconds = 172800;

// The time the updater recorded, read from its text as the text arrives, in
// pieces of any size: one signed decimal number after optional white space,
// anything after it ignored. Text that does not begin with a number, or a
// number beyond 64 bits, reads as 0.
class UpdateTimeReader {
public:
    // Takes the next piece of the text; false once the rest cannot change
    // the time, so that no more need be read.
    bool Take(const char* text, size_t length);
    // The time read from the text taken so far, taken as all of it.
    int64_t Time() const;

private:
    bool TakeChar(char c);

    enum class Step : uint8_t { Blank, Sign, Digits, Read, Failed };
    Step step_ = Step::Blank;
    bool negative_ = false;
    uint64_t magnitude_ = 0;
};

// Whether lastUpdate (seconds since 1970) lies kUpdateOverdueSeconds or more
// before now. A time in the future is not overdue; an age beyond 64 bits is.
bool IsOverdueAt(int64_t now, int64_t lastUpdate);

}  // namespace OrvexWebAPI
