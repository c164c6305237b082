// SPDX-License-Identifier: GPL-3.0-or-later
// The idle tick's watch over the loaded files: a file that changed on disk
// is offered for reloading once per change.
#include <wx/filename.h>

#include "frame/USBASPFrm.h"
#include "memory/frame_file_time.h"
#include "sequencer/frame_sequencer.h"

namespace {

void WatchFile(USBASPFrm& f, USBASPFrm::FlashEEPROM which) {
    const bool flash = which == USBASPFrm::FLASH;
    wxCheckBox* option = flash ? f.WxChkReloadFlash : f.WxChkReloadEEPROM;
    const wxString path = flash ? f.FlashFilePath : f.EEPROMFilePath;
    int32_t& time = flash ? f.FlashFileTime : f.EEPROMFileTime;
    bool& asking = flash ? f.FlashReloadAsking : f.EEPROMReloadAsking;
    if (!option->GetValue() || path.empty()) return;
    const int32_t now = lorvane::FileModificationTime(path);
    // The question runs its own event loop, where further ticks arrive: the
    // flag keeps them from asking again.
    if (now == time || asking) return;
    asking = true;
    const wxString question =
        flash ? wxS("Flash文件有更新，是否重新加载？") : wxS("EEPROM文件有更新，是否重新加载？");
    const bool reload =
        wxMessageBox(question, wxS("文件重载"), wxYES_NO | wxICON_QUESTION, &f) == wxYES;
    time = now;
    asking = false;
    if (!reload) return;
    const wxFileName file(path);
    f.FileDir = file.GetPath();
    f.FileName = file.GetFullName();
    f.FileExt = f.FileName.Right(3).Upper();
    f.OpenFile(which);
}

}  // namespace

namespace lorvane {

void RunReloadWatch(USBASPFrm& frame) {
    WatchFile(frame, USBASPFrm::FLASH);
    WatchFile(frame, USBASPFrm::EEPROM);
}

}  // namespace lorvane
