#pragma once
// The pointer button's phase, shared by every control of the process: up
// until a press is delivered, down from then until a release is delivered.
// Mouse hooks run on the page threads of every control, so it is atomic.
#include <cstdint>

namespace OrvexWebAPI {

enum class ButtonPhase : int32_t { Up = 1, Down = 2 };

ButtonPhase CurrentButtonPhase();
void SetButtonPhase(ButtonPhase phase);

}  // namespace OrvexWebAPI
