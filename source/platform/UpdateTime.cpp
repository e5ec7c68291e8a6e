/*
 * Turns the updater's recorded text into a time and judges its age. Take feeds TakeChar one
 * character at a time; the step, sign and magnitude kept between calls let a number split across
 * pieces go on where it stopped. Time reads that state without changing it, and IsOverdueAt
 * compares the result with the present.
 */
#include "platform/UpdateTime.h"

#include <limits>

namespace OrvexWebAPI {

namespace {
// The white space of the classic locale.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool UpdateTimeReader::Take(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (!TakeChar(text[i])) return false;
    return step_ != Step::Read && step_ != Step::Failed;
}

bool UpdateTimeReader::TakeChar(char c) {
    switch (step_) {
        case Step::Blank:
            if (IsBlank(c)) return true;
            if (c == '+' || c == '-') {
                negative_ = c == '-';
                step_ = Step::Sign;
                return true;
            }
            break;
        case Step::Sign:
        case Step::Digits: break;
        case Step::Read:
        case Step::Failed: return false;
    }
    if (!IsDigit(c)) {
        step_ = step_ == Step::Digits ? Step::Read : Step::Failed;
        return false;
    }
    // The most negative time has one unit more magnitude than the most positive.
    const uint64_t limit = uint64_t{std::numeric_limits<int64_t>::max()} + (negative_ ? 1 : 0);
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, so nothing wraps: after 922337203685477580 a digit 8 passes for a
    // negative number and fails for a positive one.
    if (magnitude_ > (limit - digit) / 10) {
        step_ = Step::Failed;
        return false;
    }
    magnitude_ = magnitude_ * 10 + digit;
    step_ = Step::Digits;
    return true;
}

int64_t UpdateTimeReader::Time() const {
    if (step_ != Step::Digits && step_ != Step::Read) return 0;
    // Negated while unsigned, since a magnitude of 2^63 has no positive int64_t.
    return negative_ ? static_cast<int64_t>(0 - magnitude_) : static_cast<int64_t>(magnitude_);
}

bool IsOverdueAt(int64_t now, int64_t lastUpdate) {
    int64_t age = 0;
    // With a negative lastUpdate the overflow means an immense age; otherwise the time lies far in
    // the future.
    if (__builtin_sub_overflow(now, lastUpdate, &age)) return lastUpdate < 0;
    return age >= kUpdateOverdueSeconds;
}

}  // namespace OrvexWebAPI
