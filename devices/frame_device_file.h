// Where the frame finds device.xml, and the message box of a read that
// failed; shared by every frame operation that reads the file.
#pragma once

#include <wx/string.h>

class wxWindow;

// The working directory followed by the platform's separator and device.xml.
wxString DeviceFilePath();

// The error box of a device file that could not be read: `message` already
// ends with the path.
void ShowDeviceFileError(wxWindow* parent, const wxString& message);
