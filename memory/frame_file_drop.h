// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped onto the window: one file loads as the load tool loads it
// (an EEP file into the EEPROM image, any other into flash), refused where
// that load is refused (a transfer using the image); several files at once
// load none, and a box says why.
#pragma once

#include <wx/dnd.h>

class USBASPFrm;

namespace lorvane {

class FileDropTarget : public wxFileDropTarget {
public:
    explicit FileDropTarget(USBASPFrm& frame) : frame_(frame) {}
    // True when the drop was taken (one file); its load runs once the drop
    // has ended.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& paths) override;

private:
    USBASPFrm& frame_;
};

// Makes the whole window a drop target for files.
void AcceptFileDrops(USBASPFrm& frame);

}  // namespace lorvane
