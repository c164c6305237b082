// SPDX-License-Identifier: GPL-3.0-or-later
// Where a memory's open and save dialogs start: beside the file last used
// for that memory, or in the user's home folder.
#pragma once

#include <wx/string.h>

#include "frame/USBASPFrm.h"

namespace lorvane {

wxString DialogFolder(const USBASPFrm& frame, USBASPFrm::FlashEEPROM which);
// `path` was chosen in, or loaded into, the memory's image or saved from its view.
void NoteFileUsed(USBASPFrm& frame, USBASPFrm::FlashEEPROM which, const wxString& path);

}  // namespace lorvane
