// SPDX-License-Identifier: GPL-3.0-or-later
// The window's check, before a programming run sends anything, that every
// ticked step has what it takes from the window (see run_inputs.h).
#pragma once

#include <wx/string.h>

#include "sequencer/run_steps.h"

class USBASPFrm;

namespace lorvane {

// True when the run may start. A memory without an image whose remembered
// file is still there is offered for loading (default No) and counts once
// that load succeeded; anything else missing is named in one error box.
bool RunInputsReady(USBASPFrm& frame);

// A step reached with a check box ticked after the start (check boxes are read
// as their step comes): what it would take from the window and the window does
// not hold, as the error box names it; empty when the step has all it needs.
wxString StepLacksText(const USBASPFrm& frame, StepWork work, int memory);

}  // namespace lorvane
