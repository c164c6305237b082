// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/frame_dialog_folder.h"

#include <string>

#include "frame/file_name_text.h"
#include "platform/dialog_folder.h"

namespace lorvane {

wxString DialogFolder(const USBASPFrm& f, USBASPFrm::FlashEEPROM which) {
    const wxString& last = which == USBASPFrm::FLASH ? f.FlashLastFile : f.EEPROMLastFile;
    const std::string folder = dialogFolderOfProcess(FileNameBytes(last));
    return FileNameFromBytes(folder);
}

void NoteFileUsed(USBASPFrm& f, USBASPFrm::FlashEEPROM which, const wxString& path) {
    (which == USBASPFrm::FLASH ? f.FlashLastFile : f.EEPROMLastFile) = path;
}

}  // namespace lorvane
