// SPDX-License-Identifier: GPL-3.0-or-later
// Where the frame finds device.xml, and the message box of a read that
// failed; shared by every frame operation that reads the file.
#pragma once

#include <wx/string.h>

#include <string>

class USBASPFrm;
class wxWindow;

// The device.xml the frame's device list came from (or, when none was found,
// the first place it was looked for): every later read takes the same file.
wxString DeviceFilePath(const USBASPFrm& frame);
// The same file as the system names it, for the GUI-free readers: its bytes
// need not be UTF-8.
std::string DeviceFileBytes(const USBASPFrm& frame);

// The error box of a device file that could not be read: `message` already
// ends with the path.
void ShowDeviceFileError(wxWindow* parent, const wxString& message);
