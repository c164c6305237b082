// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/frame_file_chip.h"

#include <wx/msgdlg.h>

#include <string>
#include <vector>

#include "chip/frame_chip_session.h"
#include "chip/signature.h"
#include "devices/chips_by_signature.h"
#include "devices/frame_device_file.h"
#include "devices/frame_device_switch.h"
#include "frame/USBASPFrm.h"
#include "frame/file_name_text.h"
#include "frame/utf8_text.h"

namespace lorvane {

namespace {

// The device list's entry spelt `name` in any case; empty when none.
wxString ListEntryNamed(const USBASPFrm& f, const wxString& name) {
    for (unsigned i = 0; i < f.WxChoice1->GetCount(); ++i)
        if (f.WxChoice1->GetString(i).Lower() == name.Lower()) return f.WxChoice1->GetString(i);
    return wxString();
}

// What the file says of its chip, for the boxes: "为atmega328p编译" or
// "的签名1E950F是ATmega328P的".
struct FileChip {
    wxString said;   // the clause after the file's name
    wxString entry;  // the device list's chip, empty when it has none
};

}  // namespace

FileChipChoice CheckFileChip(USBASPFrm& f, const wxString& path, const FileImages& file) {
    FileChip chip;
    if (!file.deviceName.empty()) {
        const wxString named = FromUtf8(file.deviceName);
        if (named.Lower() == f.DeviceName.Lower()) return FileChipChoice::Same;
        chip.said = wxS("为") + named + wxS("编译");
        chip.entry = ListEntryNamed(f, named);
    } else if (file.signature.size() == 3) {
        const std::string id = formatSignature(file.signature.data());
        if (signatureMatches(id, ToUtf8(f.DeviceID))) return FileChipChoice::Same;
        std::vector<std::string> names;
        chipsWithSignature(DeviceFileBytes(f), id, names);
        chip.said = wxS("的签名") + FromUtf8(id);
        if (!names.empty()) {
            chip.entry = FromUtf8(names.front());
            chip.said += wxS("是") + chip.entry + wxS("的");
        }
    } else {
        return FileChipChoice::Same;
    }
    const wxString name = wxS("文件") + ShownFileName(wxFileNameFromPath(path));
    const wxString differs = wxS("，与选定MCU（") + f.DeviceName + wxS("）不同");
    if (chip.entry.empty()) {
        wxMessageBox(name + chip.said + differs + wxS("，器件库中也没有这个芯片，未载入！"),
                     wxS("出错"), wxOK | wxICON_ERROR, &f);
        return FileChipChoice::Refused;
    }
    wxMessageDialog box(&f,
                        name + chip.said + differs + wxS("。\n改用") + chip.entry +
                            wxS("后载入该文件？不改用则不载入。"),
                        wxS("提示"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    box.SetYesNoLabels(wxS("改用") + chip.entry, wxS("不改用"));
    if (box.ShowModal() != wxID_YES) {
        ChipStatus(f, name + chip.said + wxS("，未载入"));
        return FileChipChoice::Refused;
    }
    // The list refuses a change while the programmer is busy.
    if (!SwitchDevice(f, chip.entry)) return FileChipChoice::Refused;
    return FileChipChoice::Switched;
}

}  // namespace lorvane
