// SPDX-License-Identifier: GPL-3.0-or-later
// The window asked to close while it works on the chip.
#pragma once

class USBASPFrm;

namespace lorvane {

// Whether the window may close now. Idle: yes. While a transfer or run is
// going: asks first when the close may be refused (`canVeto`; No keeps the
// work going), then stops the worker between two blocks, waits until it is
// gone and says what the stop left on the chip.
bool StopChipWorkForClose(USBASPFrm& frame, bool canVeto);

}  // namespace lorvane
