// SPDX-License-Identifier: GPL-3.0-or-later
// The chip a build file names (the ELF device-info note) against the
// selected device: a file for another chip loads only after the window
// switched to that chip.
#pragma once

#include <wx/string.h>

#include <string>

class USBASPFrm;

namespace lorvane {

enum class FileChipChoice {
    Same,      // the file names no chip, or the selected one
    Switched,  // the window now holds the chip the file names
    Refused,   // no switch: the file must not load
};

// Compares `deviceName` (as the build spells it: "atmega328p") with the
// selected device, case-insensitively. On a mismatch a box (default No)
// offers "改用X" for the device list's entry of that name; No keeps the
// device and loads nothing, since a program and fuse bytes built for
// another chip are wrong for this one. A chip the list lacks is said in an
// error box and refused.
FileChipChoice CheckFileChip(USBASPFrm& frame, const wxString& path, const std::string& deviceName);

}  // namespace lorvane
