// SPDX-License-Identifier: GPL-3.0-or-later
// The text of the page "关于".
#pragma once

#include <wx/string.h>

class USBASPFrm;

namespace lorvane {

// The program and its version, the device.xml the list came from with its
// number of chips, the programmer the link last found, the settings file and
// a few lines of help.
wxString AboutText(const USBASPFrm& frame);

}  // namespace lorvane
