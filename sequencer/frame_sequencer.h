// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the programming run: one step per timer tick, the
// start of a run or read-back, and the reload watch of the idle state.
#pragma once

#include <cstdint>

class USBASPFrm;

namespace lorvane {

// Carries out the current step; false when the tick ended the run with a
// failure message or a No answer (the state label is then left as it is).
bool RunStepTick(USBASPFrm& frame);
// The signature gate, then the first state of a run or read-back; refused
// while a transfer or another operation has the programmer.
void StartSequence(USBASPFrm& frame, uint8_t firstState);
// State 0: offers changed image files for reloading.
void RunReloadWatch(USBASPFrm& frame);

}  // namespace lorvane
