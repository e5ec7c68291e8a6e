/*
 * Holds one atomic phase for the whole process, Up until the first store.
 */
#include "control/ButtonPhase.h"

#include <atomic>

namespace OrvexWebAPI {

namespace {
std::atomic<ButtonPhase> phase{ButtonPhase::Up};
}  // namespace

ButtonPhase CurrentButtonPhase() { return phase.load(); }

void SetButtonPhase(ButtonPhase value) { phase.store(value); }

}  // namespace OrvexWebAPI
