// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's side of the settings kept between runs.
#pragma once

#include <wx/string.h>

#include "frame/USBASPFrm.h"

// The remembered step ticks and sound box on their boxes, the dialogs of
// each memory beside the selected device's remembered file, and the window
// where it was, kept on a display there is now.
void RestoreTicksAndPosition(USBASPFrm& frame);

// The remembered file of the selected device that the open dialog of
// `which` proposes: while no file of this run is loaded into that memory
// and the file is still there; empty otherwise.
wxString RememberedFileToOffer(const USBASPFrm& frame, USBASPFrm::FlashEEPROM which);
