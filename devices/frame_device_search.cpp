// SPDX-License-Identifier: GPL-3.0-or-later
// The search field beside the device list: what the user types picks a
// device of WxChoice1 the way choosing it in the list does.
#include <string>
#include <vector>

#include "devices/device_search.h"
#include "frame/USBASPFrm.h"
#include "frame/control_ids.h"
#include "frame/utf8_text.h"

namespace {

lorvane::DeviceSearch Search(const USBASPFrm& f) {
    std::vector<std::string> names;
    for (const wxString& name : f.WxChoice1->GetStrings()) names.push_back(ToUtf8(name));
    return lorvane::findDevice(names, ToUtf8(f.WxEditFindDevice->GetValue()));
}

// Selects entry `index` of the list and hands it to the list's own handler,
// which refuses a change while the programmer is busy.
void Choose(USBASPFrm& f, int index) {
    if (f.WxChoice1->GetString(index) == f.DeviceName) return;
    f.WxChoice1->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, ID_WXCHOICE1);
    event.SetEventObject(f.WxChoice1);
    event.SetInt(index);
    event.SetString(f.WxChoice1->GetString(index));
    f.WxChoice1Selected(event);
}

void ShowNoMatch(USBASPFrm& f) {
    f.WxEditFindDevice->SetForegroundColour(wxColour(255, 0, 0));
    f.WxEditFindDevice->Refresh();
    f.WxStatusBar1->SetStatusText(
        wxS("没有与“") + f.WxEditFindDevice->GetValue() + wxS("”相符的器件"), 0);
}

// Clears the no-match mark; several matches name the one Enter picks and
// how many more the list holds, short enough for the narrow status field.
void ShowMatches(USBASPFrm& f, const lorvane::DeviceSearch& search) {
    f.WxEditFindDevice->SetForegroundColour(wxNullColour);
    f.WxEditFindDevice->Refresh();
    f.WxStatusBar1->SetStatusText(
        search.kind != lorvane::DeviceSearch::Kind::kAmbiguous
            ? wxString()
            : wxString::Format(wxS("回车选择%s（共%lu个相符）"),
                               f.WxChoice1->GetString(search.best),
                               static_cast<unsigned long>(search.matches.size())),
        0);
}

}  // namespace

void USBASPFrm::WxEditFindDeviceUpdated(wxCommandEvent& /*event*/) {
    const lorvane::DeviceSearch search = Search(*this);
    if (search.kind == lorvane::DeviceSearch::Kind::kNone) {
        ShowNoMatch(*this);
        return;
    }
    ShowMatches(*this, search);
    if (search.kind == lorvane::DeviceSearch::Kind::kUnique) Choose(*this, search.best);
}

void USBASPFrm::WxEditFindDeviceEnter(wxCommandEvent& /*event*/) {
    const lorvane::DeviceSearch search = Search(*this);
    if (search.best < 0) {
        if (search.kind == lorvane::DeviceSearch::Kind::kNone) ShowNoMatch(*this);
        return;
    }
    ShowMatches(*this, lorvane::DeviceSearch());
    Choose(*this, search.best);
}
