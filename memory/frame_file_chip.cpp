// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/frame_file_chip.h"

#include <wx/msgdlg.h>

#include "chip/frame_chip_session.h"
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

}  // namespace

FileChipChoice CheckFileChip(USBASPFrm& f, const wxString& path, const std::string& deviceName) {
    const wxString named = FromUtf8(deviceName);
    if (named.empty() || named.Lower() == f.DeviceName.Lower()) return FileChipChoice::Same;
    const wxString file = ShownFileName(wxFileNameFromPath(path));
    const wxString entry = ListEntryNamed(f, named);
    if (entry.empty()) {
        wxMessageBox(wxS("文件") + file + wxS("为") + named + wxS("编译，与选定MCU（") +
                         f.DeviceName + wxS("）不同，器件库中也没有这个芯片，未载入！"),
                     wxS("出错"), wxOK | wxICON_ERROR, &f);
        return FileChipChoice::Refused;
    }
    wxMessageDialog box(&f,
                        wxS("文件") + file + wxS("为") + named + wxS("编译，与选定MCU（") +
                            f.DeviceName + wxS("）不同。\n改用") + entry +
                            wxS("后载入该文件？不改用则不载入。"),
                        wxS("提示"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    box.SetYesNoLabels(wxS("改用") + entry, wxS("不改用"));
    if (box.ShowModal() != wxID_YES) {
        ChipStatus(f, wxS("文件") + file + wxS("为") + named + wxS("编译，未载入"));
        return FileChipChoice::Refused;
    }
    // The list refuses a change while the programmer is busy.
    if (!SwitchDevice(f, entry)) return FileChipChoice::Refused;
    return FileChipChoice::Switched;
}

}  // namespace lorvane
