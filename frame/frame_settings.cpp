// SPDX-License-Identifier: GPL-3.0-or-later
// The settings kept between runs, as the window shows and gathers them: the
// device, the step ticks but those of the fuse and lock steps, the sound box, the window position
// and, for each device, the file last loaded into each memory. A remembered file is only named,
// marked as not loaded; it is loaded when the user asks.
#include "frame/frame_settings.h"

#include <wx/display.h>
#include <wx/filename.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "frame/file_name_text.h"
#include "frame/settings_store.h"
#include "memory/frame_dialog_folder.h"
#include "frame/utf8_text.h"
#include "memory/shown_path.h"
#include "platform/window_place.h"

namespace {

// The boxes of the programming steps, in the order of lorvane::kStepKeys.
std::array<wxCheckBox*, lorvane::kStepCount> StepBoxes(const USBASPFrm& f) {
    return {f.WxChkReadID,   f.WxChkChipErasure,   f.WxChkChipBlank,
            f.WxChkChipLock, f.WxChkChipFlashBurn, f.WxChkChipEEPROMBurn,
            f.WxChkFuseBurn, f.WxChkVerifyFlash,   f.WxChkVerifyEEPROM};
}

// The fuse and lock ticks are not kept: restored, they would write the
// device's default values over the chip's own at the next start's first run.
// A file that still holds them (an earlier version wrote them) is read as
// ever; the two ticks in it are passed over.
bool TickKept(size_t step) {
    const std::string key = lorvane::kStepKeys[step];
    return key != "WriteFuses" && key != "Lock";
}

const std::map<std::string, std::string>& FilesOf(const lorvane::Settings& s,
                                                  USBASPFrm::FlashEEPROM which) {
    return which == USBASPFrm::FLASH ? s.flashFiles : s.eepromFiles;
}

wxString RememberedFile(const USBASPFrm& f, USBASPFrm::FlashEEPROM which) {
    const auto& files = FilesOf(f.Remembered, which);
    const auto it = files.find(ToUtf8(f.DeviceName));
    return it == files.end() ? wxString() : FromUtf8(it->second);
}

bool IsFile(const wxString& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(FileNameBytes(path)), error);
}

constexpr std::size_t kHintNameLength = 20;

wxString ShortName(const wxString& path) {
    return FromU32(lorvane::shownFileName(ToU32(wxFileName(path).GetFullName()), kHintNameLength));
}

}  // namespace

void RestoreTicksAndPosition(USBASPFrm& f) {
    const auto boxes = StepBoxes(f);
    for (size_t k = 0; k < boxes.size(); ++k)
        if (TickKept(k)) boxes[k]->SetValue(f.Remembered.steps[k]);
    f.WxChkSound->SetValue(f.Remembered.sound);
    // The dialogs of a memory start beside the file last used for it, as
    // they would after loading it in this run.
    for (const auto which : {USBASPFrm::FLASH, USBASPFrm::EEPROM}) {
        const wxString path = RememberedFile(f, which);
        if (!path.empty()) lorvane::NoteFileUsed(f, which, path);
    }
    if (!f.Remembered.position) return;
    std::vector<lorvane::ScreenRect> displays;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect area = wxDisplay(i).GetClientArea();
        displays.push_back({area.x, area.y, area.width, area.height});
    }
    const wxSize size = f.GetSize();
    if (auto place = lorvane::placeWindow(*f.Remembered.position, size.GetWidth(), size.GetHeight(),
                                          displays))
        f.Move(place->x, place->y);
}

wxString RememberedFileToOffer(const USBASPFrm& f, USBASPFrm::FlashEEPROM which) {
    if (!(which == USBASPFrm::FLASH ? f.FlashFilePath : f.EEPROMFilePath).empty())
        return wxString();
    const wxString path = RememberedFile(f, which);
    return !path.empty() && IsFile(path) ? path : wxString();
}

void USBASPFrm::ShowRememberedFiles() {
    for (const FlashEEPROM which : {FLASH, EEPROM}) {
        if (!(which == FLASH ? FlashFilePath : EEPROMFilePath).empty()) continue;
        const wxString path = RememberedFile(*this, which);
        if (path.empty()) continue;
        wxStaticText* label = which == FLASH ? WxStaFlashPath : WxStaEEPROMPath;
        if (IsFile(path)) {
            label->SetLabel(wxS("上次：") + ShortName(ShownFileName(path)) + wxS("（未加载）"));
            label->SetForegroundColour(wxColour(128, 128, 128));
            label->SetToolTip(wxS("上次使用的文件，尚未加载；加载时打开对话框即选中它：\n") +
                              ShownFileName(path));
        } else {
            label->SetLabel(wxS("上次：") + ShortName(ShownFileName(path)) + wxS("（已不存在）"));
            label->SetForegroundColour(wxColour(255, 0, 0));
            label->SetToolTip(wxS("上次使用的文件已不存在：\n") + ShownFileName(path));
        }
    }
}

void USBASPFrm::RememberLoadedFile(FlashEEPROM which, const wxString& path) {
    const std::string device = ToUtf8(DeviceName);
    if (device.empty()) return;
    (which == FLASH ? Remembered.flashFiles : Remembered.eepromFiles)[device] = ToUtf8(path);
    (which == FLASH ? RememberedChanges.flash : RememberedChanges.eeprom).insert(device);
    SaveSettings();
}

void USBASPFrm::SaveSettings() {
    // Without a device list (no device.xml this run) the remembered one stays.
    if (!DeviceName.empty()) Remembered.device = ToUtf8(DeviceName);
    const auto boxes = StepBoxes(*this);
    for (size_t k = 0; k < boxes.size(); ++k)
        Remembered.steps[k] = TickKept(k) && boxes[k]->GetValue();
    Remembered.sound = WxChkSound->GetValue();
    // A minimised window's position says nothing about where it was shown.
    if (!IsIconized()) {
        const wxPoint at = GetPosition();
        Remembered.position = lorvane::WindowPoint{at.x, at.y};
    }
    lorvane::StoreSettings(FileNameBytes(SettingsFile), Remembered, RememberedChanges);
}
