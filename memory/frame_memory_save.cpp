// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/frame_memory_save.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <string>

#include "devices/frame_image_grid.h"
#include "frame/control_ids.h"
#include "frame/file_name_text.h"
#include "memory/atomic_file.h"
#include "memory/frame_dialog_folder.h"
#include "memory/frame_transfer_start.h"
#include "frame/utf8_text.h"
#include "memory/intel_hex_writer.h"
#include "memory/srec_file.h"
#include "memory/transfer_monitor.h"

namespace {

enum class SaveKind { Hex, Bin, Srec };

struct SaveTarget {
    USBASPFrm::FlashEEPROM which;
    SaveKind kind;
};

SaveTarget TargetOf(int menuId) {
    const bool eeprom = menuId == ID_MENU_SAVE_EEPROM_HEX || menuId == ID_MENU_SAVE_EEPROM_BIN ||
                        menuId == ID_MENU_SAVE_EEPROM_SREC;
    SaveKind kind = SaveKind::Bin;
    if (menuId == ID_MENU_SAVE_FLASH_HEX || menuId == ID_MENU_SAVE_EEPROM_HEX) kind = SaveKind::Hex;
    if (menuId == ID_MENU_SAVE_FLASH_SREC || menuId == ID_MENU_SAVE_EEPROM_SREC)
        kind = SaveKind::Srec;
    return {eeprom ? USBASPFrm::EEPROM : USBASPFrm::FLASH, kind};
}

// The S-record header names the file, as srec_cat and avr-objcopy name theirs.
std::vector<uint8_t> FileBytes(const std::vector<unsigned char>& memory, SaveKind kind,
                               const wxString& path) {
    if (kind == SaveKind::Bin) return memory;
    if (kind == SaveKind::Srec) {
        const std::string text = lorvane::srecText(memory, static_cast<int32_t>(memory.size()),
                                                   ToUtf8(wxFileName(path).GetFullName()));
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    std::vector<uint8_t> text;
    for (const std::string& line : lorvane::encodeIntelHex(memory)) {
        text.insert(text.end(), line.begin(), line.end());
        text.push_back('\r');
        text.push_back('\n');
    }
    return text;
}

struct KindTexts {
    const wxChar* caption;
    const wxChar* extension;
    const wxChar* filter;
};

KindTexts TextsOf(SaveKind kind) {
    switch (kind) {
        case SaveKind::Hex:
            return {wxS("保存为HEX文件"), wxS(".hex"), wxS("HEX文件(*.hex)|*.hex")};
        case SaveKind::Srec:
            return {wxS("保存为S-record文件"), wxS(".srec"), wxS("S-record文件(*.srec)|*.srec")};
        case SaveKind::Bin:
            break;
    }
    return {wxS("保存为BIN文件"), wxS(".bin"), wxS("BIN文件(*.bin)|*.bin")};
}

wxString ChoosePath(USBASPFrm& f, const SaveTarget& t) {
    const wxString stem =
        f.DeviceName + (t.which == USBASPFrm::FLASH ? wxS("_flash") : wxS("_eeprom"));
    const KindTexts texts = TextsOf(t.kind);
    wxFileDialog dialog(&f, texts.caption, lorvane::DialogFolder(f, t.which),
                        stem + texts.extension, texts.filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (dialog.ShowModal() != wxID_OK) return wxString();
    lorvane::NoteFileUsed(f, t.which, dialog.GetPath());
    return dialog.GetPath();
}

}  // namespace

namespace lorvane {

std::unique_ptr<wxMenu> NewGridSaveMenu(USBASPFrm::FlashEEPROM which) {
    auto menu = std::make_unique<wxMenu>();
    const bool flash = which == USBASPFrm::FLASH;
    menu->Append(flash ? ID_MENU_SAVE_FLASH_HEX : ID_MENU_SAVE_EEPROM_HEX, wxS("保存为HEX文件…"));
    menu->Append(flash ? ID_MENU_SAVE_FLASH_BIN : ID_MENU_SAVE_EEPROM_BIN, wxS("保存为BIN文件…"));
    menu->Append(flash ? ID_MENU_SAVE_FLASH_SREC : ID_MENU_SAVE_EEPROM_SREC,
                 wxS("保存为S-record文件…"));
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
    const std::vector<unsigned char> none;
    const FileWriteOutcome out = writeFileAtomically(
        FileNameBytes(path), FileBytes(shown != nullptr ? *shown : none, target.kind, path));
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
