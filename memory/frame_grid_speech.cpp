// SPDX-License-Identifier: GPL-3.0-or-later
// The memory views' rows as a screen reader follows the cursor.
#include "devices/frame_image_grid.h"
#include "frame/USBASPFrm.h"
#include "frame/control_ids.h"

void USBASPFrm::GridCellSelected(wxGridEvent& event) {
    // Sent before the cursor moves: the event holds the row it moves to.
    SpeakGridRow(event.GetId() == ID_WXGRIDEEPROM ? WxGridEEPROM : WxGridFlash, event.GetRow());
    event.Skip();
}
