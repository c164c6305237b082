// SPDX-License-Identifier: GPL-3.0-or-later
// Saving what a memory view shows (the last read-back, or the loaded image)
// as an Intel HEX, a raw BIN or a Motorola S-record file, from the view's
// context menu.
#pragma once

#include <wx/grid.h>
#include <wx/menu.h>

#include <memory>
#include <vector>

#include "frame/USBASPFrm.h"

namespace lorvane {

// The context menu of the FLASH or EEPROM view: "保存为HEX文件…",
// "保存为BIN文件…" and "保存为S-record文件…" with that memory's save ids.
std::unique_ptr<wxMenu> NewGridSaveMenu(USBASPFrm::FlashEEPROM which);

// The buffer an image view is showing; null when it shows none.
const std::vector<unsigned char>* GridBytes(wxGrid* grid);

// Runs the save dialog for menu item `menuId` and writes the file; a failed
// write shows one error box and leaves nothing behind.
void SaveGridContent(USBASPFrm& frame, int menuId);

}  // namespace lorvane
