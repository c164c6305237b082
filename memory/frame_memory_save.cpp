// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/frame_memory_save.h"

#include <wx/filedlg.h>
#include <wx/log.h>

#include <string>

#include "devices/frame_image_grid.h"
#include "frame/control_ids.h"
#include "frame/file_name_text.h"
#include "memory/atomic_file.h"
#include "memory/frame_dialog_folder.h"
#include "memory/frame_transfer_start.h"
#include "memory/intel_hex_writer.h"
#include "memory/transfer_monitor.h"

namespace {

// Turns a right click on a memory grid into a saved file. The id of the chosen popup item carries
// both choices, memory and format, and is decoded into this pair, which then steers the dialog,
// the grid that is read and the encoding. The bytes come from the grid's own table rather than
// from a buffer picked by memory, so the file matches what is on display. Cancelling the dialog or
// a running transfer ends the save before anything is written.
struct SaveTarget {
    USBASPFrm::FlashEEPROM which;
    bool hex;
};

// The two tests are independent, so ID_MENU_SAVE_EEPROM_BIN gives {EEPROM, false}. An id that
// neither test knows comes out as FLASH and BIN; a new save item therefore needs its id added
// here.
SaveTarget TargetOf(int menuId) {
    return {menuId == ID_MENU_SAVE_EEPROM_HEX || menuId == ID_MENU_SAVE_EEPROM_BIN
                ? USBASPFrm::EEPROM
                : USBASPFrm::FLASH,
            menuId == ID_MENU_SAVE_FLASH_HEX || menuId == ID_MENU_SAVE_EEPROM_HEX};
}

// The encoder returns bare lines, so each gets its CR LF here, the last one included. An empty
// memory gives 0 bytes as BIN but 13 as HEX: the 11 characters of the end record plus CR LF.
std::vector<uint8_t> FileBytes(const std::vector<unsigned char>& memory, bool hex) {
    if (!hex) return memory;
    std::vector<uint8_t> text;
    for (const std::string& line : lorvane::encodeIntelHex(memory)) {
        text.insert(text.end(), line.begin(), line.end());
        text.push_back('\r');
        text.push_back('\n');
    }
    return text;
}

wxString ChoosePath(USBASPFrm& f, const SaveTarget& t) {
    const wxString stem =
        f.DeviceName + (t.which == USBASPFrm::FLASH ? wxS("_flash") : wxS("_eeprom"));
    wxFileDialog dialog(
        &f, t.hex ? wxS("保存为HEX文件") : wxS("保存为BIN文件"), lorvane::DialogFolder(f, t.which),
        stem + (t.hex ? wxS(".hex") : wxS(".bin")),
        t.hex ? wxS("HEX文件(*.hex)|*.hex") : wxS("BIN文件(*.bin)|*.bin"),
        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (dialog.ShowModal() != wxID_OK) return wxString();
    // Done as soon as a name is chosen, so it also happens for a save that is then refused or
    // fails.
    lorvane::NoteFileUsed(f, t.which, dialog.GetPath());
    return dialog.GetPath();
}

}  // namespace

namespace lorvane {

// The ids appended here must stay in step with the ones TargetOf tests.
std::unique_ptr<wxMenu> NewGridSaveMenu(USBASPFrm::FlashEEPROM which) {
    auto menu = std::make_unique<wxMenu>();
    const bool flash = which == USBASPFrm::FLASH;
    menu->Append(flash ? ID_MENU_SAVE_FLASH_HEX : ID_MENU_SAVE_EEPROM_HEX, wxS("保存为HEX文件…"));
    menu->Append(flash ? ID_MENU_SAVE_FLASH_BIN : ID_MENU_SAVE_EEPROM_BIN, wxS("保存为BIN文件…"));
    return menu;
}

const std::vector<unsigned char>* GridBytes(wxGrid* grid) {
    if (grid == nullptr) return nullptr;
    // A grid without a table and one with another kind of table both end up as null here.
    auto* table = dynamic_cast<ImageGridTable*>(grid->GetTable());
    return table != nullptr ? table->ShownBytes() : nullptr;
}

void SaveGridContent(USBASPFrm& f, int menuId) {
    const SaveTarget target = TargetOf(menuId);
    const wxString path = ChoosePath(f, target);
    if (path.empty()) return;
    // A read-back worker may be filling the buffer the view shows.
    if (f.Transfer && f.Transfer->running()) {
        ShowProgrammerBusy(f);
        return;
    }
    // Asked after the dialog: a run's ticks may have changed the view meanwhile.
    const std::vector<unsigned char>* shown =
        GridBytes(target.which == USBASPFrm::FLASH ? f.WxGridFlash : f.WxGridEEPROM);
    // Stands in when the view shows no buffer: the save still goes ahead and writes a file with no
    // data. Being a named object of the same type, it also lets the conditional below pick a
    // reference without copying the image.
    const std::vector<unsigned char> none;
    const FileWriteOutcome out = writeFileAtomically(
        FileNameBytes(path), FileBytes(shown != nullptr ? *shown : none, target.hex));
    if (!out.ok()) {
        wxMessageBox(wxString::Format(wxS("保存文件失败：%s\n%s"), path,
                                      wxSysErrorMsgStr(static_cast<unsigned long>(out.error))),
                     wxS("出错了！"), wxOK | wxICON_ERROR, &f);
        return;
    }
    f.WxStatusBar1->SetStatusText(wxS("已保存：") + path, 0);
}

}  // namespace lorvane

void USBASPFrm::GridRightClick(wxGridEvent& event) {
    // PopupMenu does not take ownership, so the menu is held here until the popup has closed.
    const std::unique_ptr<wxMenu> menu =
        lorvane::NewGridSaveMenu(event.GetId() == ID_WXGRIDEEPROM ? EEPROM : FLASH);
    PopupMenu(menu.get());
}

void USBASPFrm::SaveGridMenuClick(wxCommandEvent& event) {
    lorvane::SaveGridContent(*this, event.GetId());
}
