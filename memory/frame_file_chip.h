// SPDX-License-Identifier: GPL-3.0-or-later
// The chip a build file names against the selected device: by the ELF
// device-info note, or, where a file has none, by the signature it carries
// (avr-libc's .signature, in ELF and S-record files alike). A file for
// another chip loads only after the window switched to that chip.
#pragma once

#include <wx/string.h>

#include "memory/file_images.h"

class USBASPFrm;

namespace lorvane {

enum class FileChipChoice {
    Same,      // the file names no chip, or the selected one
    Switched,  // the window now holds the chip the file names
    Refused,   // no switch: the file must not load
};

// Compares the chip the file names (the note's name, case-insensitively,
// with the device list's names; else the signature with the device's ID)
// with the selected device. On a mismatch a box (default No) offers
// "改用X" for the list's chip; No keeps the device and loads nothing, since
// a program and fuse bytes built for another chip are wrong for this one.
// A chip the list lacks is said in an error box and refused.
FileChipChoice CheckFileChip(USBASPFrm& frame, const wxString& path, const FileImages& file);

}  // namespace lorvane
