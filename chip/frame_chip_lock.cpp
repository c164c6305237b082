// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the lock byte in the form of the chip's class, with
// the two buttons.
#include "chip/frame_chip_fuse_failure.h"
#include "chip/frame_chip_session.h"
#include "chip/lock_form.h"
#include "frame/USBASPFrm.h"
#include "usbasp/usbasp.h"

bool USBASPFrm::WriteLockBit() {
    const lorvane::LockForms forms = lorvane::lockFormsFor(ChipClass);
    if (!forms.known) {
        lorvane::ChipStatus(*this, wxS("未知MCU类型，操作无效！"));
        return false;
    }
    if (!lorvane::OpenChipSession(*this)) return false;
    unsigned char value = LockValue;  // the frame's byte stays as the user set it
    if (!chipRWLock(forms.write, &value)) {
        lorvane::ReportFailedLockWrite(*this, wxS("写锁定位出错！"), forms.read);
        return false;
    }
    lorvane::ChipStatus(*this, wxS("写锁定位成功!"));
    return true;
}

void USBASPFrm::WxBtnReadLockBitClick(wxCommandEvent& /*event*/) {
    const lorvane::UsbaspClaim claim = lorvane::ClaimForOneShot(*this);
    if (!claim || !lorvane::SignatureGate(*this)) return;
    const lorvane::LockForms forms = lorvane::lockFormsFor(ChipClass);
    if (!forms.known) {
        lorvane::ChipStatus(*this, wxS("未知MCU类型，操作无效！"));
        return;
    }
    if (!lorvane::OpenChipSession(*this)) return;
    unsigned char value = 0;
    if (!chipRWLock(forms.read, &value)) {
        lorvane::ChipErrorBox(*this, wxS("读锁定位出错！"));
        usbaspDisconnect();
        return;
    }
    WxStaLockBit->SetLabel(wxString::Format(wxS("锁定位：%02X"), value));
    LockValue = value;
    LockValueSet = true;
    RefreshFuse();
    RefreshFuseGuide();
    lorvane::ChipStatus(*this, wxS("读锁定位成功!"));
    usbaspDisconnect();
    lorvane::ChipSignal(*this, 1);
}

void USBASPFrm::WxBtnWriteLockBitClick(wxCommandEvent& /*event*/) {
    const lorvane::UsbaspClaim claim = lorvane::ClaimForOneShot(*this);
    if (!claim) return;
    // Lock bits only go from 1 to 0: a byte whose lock bits are all 1 would
    // change nothing, and a success text would claim a locked chip.
    if (lorvane::lockValueLocksNothing(ChipClass, LockValue, LockBitMask)) {
        lorvane::ChipStatus(*this,
                            wxString::Format(wxS("锁定位为%02X，未锁定任何内容"), LockValue));
        return;
    }
    if (!lorvane::SignatureGate(*this)) return;
    WriteLockBit();
    lorvane::ChipSignal(*this, 2);
}
