// SPDX-License-Identifier: GPL-3.0-or-later
// Build files that hold several memories (ELF, Motorola S-record) in the
// window: read for the selected device, the chip the file names checked
// against it, and each memory's bytes put where the window keeps them.
#pragma once

#include <wx/string.h>

#include <cstdint>

#include "frame/USBASPFrm.h"
#include "memory/file_images.h"
#include "memory/file_kind.h"

namespace lorvane {

// The selected device's memories as a reader takes them: the images' sizes
// (no EEPROM for a chip without one), the fuse bytes its record marks
// (none for a class without fuses) and whether its class has a lock form.
ChipMemories SelectedChipMemories(const USBASPFrm& frame);

// Puts what a file gave into the window, in one load: flash into the flash
// image and EEPROM into the EEPROM image, each with its view, labels, reload
// watch and remembered file; fuse and lock bytes into the fuse editor, as
// set in this window (the fuses only when the file gives all the chip has),
// with a status naming the file. The run options
// (编程熔丝, 芯片锁定) stay as the user ticked them. `fileTime`: the file's
// time taken before it was read.
void ApplyFileImages(USBASPFrm& frame, const FileImages& images, const wxString& path,
                     int32_t fileTime);

// Loads the ELF or S-record file at `path` (FileDir and FileName name it)
// through the flash tool (every memory it holds) or the EEPROM tool (EEPROM
// only), whole or not at all; faults, and a file built for another chip,
// are said in a box.
void LoadSeveralMemoriesFile(USBASPFrm& frame, USBASPFrm::FlashEEPROM which, FileKind kind,
                             const wxString& path);

}  // namespace lorvane
