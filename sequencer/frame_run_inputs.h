// SPDX-License-Identifier: GPL-3.0-or-later
// The window's check, before a programming run sends anything, that every
// ticked step has what it takes from the window (see run_inputs.h).
#pragma once

class USBASPFrm;

namespace lorvane {

// True when the run may start. A memory without an image whose remembered
// file is still there is offered for loading (default No) and counts once
// that load succeeded; anything else missing is named in one error box.
bool RunInputsReady(USBASPFrm& frame);

}  // namespace lorvane
