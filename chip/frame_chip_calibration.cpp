// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the four oscillator calibration bytes into the fields of the box
// "时钟校正" (1, 2, 4 and 8 MHz in that order).
#include "chip/frame_chip_session.h"
#include "frame/USBASPFrm.h"
#include "usbasp/usbasp.h"

void USBASPFrm::WxBtnReadClockClick(wxCommandEvent& /*event*/) {
    const lorvane::UsbaspClaim claim = lorvane::ClaimForOneShot(*this);
    if (!claim || !lorvane::SignatureGate(*this)) return;
    if (!lorvane::OpenChipSession(*this)) return;
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (!chipCrystal(bytes)) {
        lorvane::ChipErrorBox(*this, wxS("读校准字节出错！"));
        usbaspDisconnect();
        return;
    }
    wxTextCtrl* fields[4] = {WxEdit_1M_Cali, WxEdit_2M_Cali, WxEdit_4M_Cali, WxEdit_8M_Cali};
    for (int i = 0; i < 4; ++i) fields[i]->SetValue(wxString::Format(wxS("%02X"), bytes[i]));
    lorvane::ChipStatus(*this, wxS("读时钟校准字成功!"));
    usbaspDisconnect();
    lorvane::ChipSignal(*this, 1);
}
