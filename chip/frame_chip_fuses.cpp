// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the fuse bytes the device has, with the buttons and
// toolbar tools that start it.
#include <array>
#include <optional>

#include "chip/frame_chip_fuse_failure.h"
#include "chip/frame_chip_fuse_warning.h"
#include "chip/frame_chip_session.h"
#include "chip/fuse_word.h"
#include "chip/isp_commands.h"
#include "devices/chip_class.h"
#include "devices/hex_text.h"
#include "frame/utf8_text.h"
#include "frame/USBASPFrm.h"
#include "usbasp/usbasp.h"

namespace {

constexpr std::array<uint8_t, 3> kFuseBytes = {lorvane::kFuseLow, lorvane::kFuseHigh,
                                               lorvane::kFuseExtended};

const wxString& ReadError(uint8_t which) {
    static const wxString kTexts[3] = {wxS("读低位熔丝失败！"), wxS("读高位熔丝失败！"),
                                       wxS("读扩展位熔丝失败！")};
    return kTexts[which];
}

const wxString& WriteError(uint8_t which) {
    static const wxString kTexts[3] = {wxS("写低位熔丝失败！"), wxS("写高位熔丝失败！"),
                                       wxS("写扩展位熔丝失败！")};
    return kTexts[which];
}

// Whether the selected device has any fuse byte (the AT89S5x have none).
bool HasFuseBytes(const USBASPFrm& f) {
    if (!lorvane::chipHasFuses(f.ChipClass)) return false;
    for (uint8_t which : kFuseBytes)
        if (lorvane::fuseBytePresent(f.FuseEnableMask, which)) return true;
    return false;
}

wxString NoFusesText(const USBASPFrm& f) {
    return f.DeviceName + wxS("没有熔丝位，未读写熔丝位。");
}

// The bits of a fuse byte the device names: an unused (NA) bit reads back
// as the chip has it, whatever was written.
uint8_t NamedBits(const wxString& names) {
    const std::vector<std::string> list = lorvane::splitBarList(ToUtf8(names), 8);
    uint8_t mask = 0;
    for (int k = 0; k < 8; ++k)
        if (!list[k].empty() && list[k] != "NA") mask |= static_cast<uint8_t>(0x80 >> k);
    return mask;
}

const wxString& ByteName(uint8_t which) {
    static const wxString kNames[3] = {wxS("低位"), wxS("高位"), wxS("扩展位")};
    return kNames[which];
}

}  // namespace

bool USBASPFrm::ReadFuse() {
    // Nothing to read is no read: never a success for it.
    if (!HasFuseBytes(*this)) {
        lorvane::ChipStatus(*this, NoFusesText(*this));
        return false;
    }
    if (!lorvane::OpenChipSession(*this)) return false;
    for (uint8_t which : kFuseBytes) {
        if (!lorvane::fuseBytePresent(FuseEnableMask, which)) continue;
        unsigned char value = 0;
        if (!chipRWFuse(lorvane::kFuseRead, which, &value)) {
            // A programmer that went away is named as such, not as a chip fault.
            const lorvane::LinkAfterFailure link = lorvane::ReopenAfterFailure(*this);
            lorvane::ChipErrorBox(*this, lorvane::FailureText(link, ReadError(which)));
            usbaspDisconnect();
            return false;
        }
        FuseValue = lorvane::withFuseByte(FuseValue, which, value);
        // also shows the byte in its value label
        RefreshFuse();
    }
    FuseValuesSet = true;
    lorvane::ChipStatus(*this, wxS("读熔丝位成功!"));
    usbaspDisconnect();
    RefreshFuseGuide();
    return true;
}

bool USBASPFrm::WriteFuseBit() {
    // A run's fuse step on such a chip fails with this text; nothing is sent.
    if (!HasFuseBytes(*this)) {
        lorvane::ChipStatus(*this, NoFusesText(*this));
        return false;
    }
    if (!lorvane::OpenChipSession(*this)) return false;
    // Every fuse write (button, tool, programming run) comes through here:
    // bytes that would lock the programmer out are sent only after a Yes,
    // judged by the chip on the cable now, not by bytes read earlier from
    // whichever chip was there then.
    std::optional<uint32_t> chipWord = lorvane::ReadChipFuses(*this);
    if (!chipWord) {
        // A programmer or chip that is gone takes no write: no question that
        // offers one. One that answers again is read once more.
        const lorvane::LinkAfterFailure link = lorvane::ReopenAfterFailure(*this);
        if (link != lorvane::LinkAfterFailure::kBack) {
            const wxString text =
                lorvane::FailureText(link, wxS("读取芯片当前的熔丝位失败，未写熔丝位！"));
            lorvane::ChipErrorBox(*this, text);
            lorvane::ChipStatus(*this, text);
            usbaspDisconnect();
            return false;
        }
        chipWord = lorvane::ReadChipFuses(*this);
    }
    if (!lorvane::ConfirmFuseWrite(*this, chipWord)) {
        lorvane::ChipStatus(*this, wxS("已取消写熔丝位"));
        usbaspDisconnect();
        return false;
    }
    // One write instruction per byte, then a read-back. The chip is busy for a
    // while after a fuse write and ignores any instruction meanwhile, so
    // chipRWFuse waits kFuseWriteWaitMs (16 ms) after each write before the
    // next byte goes out.
    for (uint8_t which : kFuseBytes) {
        if (!lorvane::fuseBytePresent(FuseEnableMask, which)) continue;
        unsigned char value = lorvane::fuseByteOf(FuseValue, which);
        if (!chipRWFuse(lorvane::kFuseWrite, which, &value)) {
            lorvane::ReportFailedFuseWrite(*this, WriteError(which));
            return false;
        }
    }
    // A chip takes no fuse write while its lock bits forbid it, and answers
    // the write instruction all the same: only the bytes read back tell.
    const wxString names[3] = {LowFuseBitNames, HighFuseBitNames, ExtFuseBitNames};
    for (uint8_t which : kFuseBytes) {
        if (!lorvane::fuseBytePresent(FuseEnableMask, which)) continue;
        const uint8_t wanted = lorvane::fuseByteOf(FuseValue, which);
        unsigned char got = 0;
        if (!chipRWFuse(lorvane::kFuseRead, which, &got)) {
            lorvane::ReportFailedFuseWrite(*this, ReadError(which));
            return false;
        }
        const uint8_t mask = NamedBits(names[which]);
        if (((got ^ wanted) & mask) != 0) {
            lorvane::ChipErrorBox(
                *this, wxString::Format(wxS("写熔丝位失败：%s写入%02X，读回%02X。芯片的锁定位可能"
                                            "禁止了熔丝位写入，请先擦除芯片。"),
                                        ByteName(which), wanted, got));
            lorvane::ChipStatus(*this, wxS("写熔丝位失败"));
            usbaspDisconnect();
            return false;
        }
    }
    lorvane::ChipStatus(*this, wxS("写熔丝位成功!"));
    return true;
}

void USBASPFrm::WxBtnReadFuseClick(wxCommandEvent& /*event*/) {
    // (without a device record the claim refuses, with its own box)
    if (DeviceLoaded && !HasFuseBytes(*this)) {
        lorvane::ChipNotice(*this, NoFusesText(*this));
        lorvane::ChipStatus(*this, NoFusesText(*this));
        return;
    }
    const lorvane::UsbaspClaim claim = lorvane::ClaimForOneShot(*this);
    if (!claim || !lorvane::SignatureGate(*this)) return;
    ReadFuse();
    lorvane::ChipSignal(*this, 1);
}

void USBASPFrm::WxTBReadFuseClick(wxCommandEvent& event) {
    WxBtnReadFuseClick(event);
}

void USBASPFrm::WxBtnWriteFuseClick(wxCommandEvent& /*event*/) {
    // (without a device record the claim refuses, with its own box)
    if (DeviceLoaded && !HasFuseBytes(*this)) {
        lorvane::ChipNotice(*this, NoFusesText(*this));
        lorvane::ChipStatus(*this, NoFusesText(*this));
        return;
    }
    const lorvane::UsbaspClaim claim = lorvane::ClaimForOneShot(*this);
    if (!claim || !lorvane::SignatureGate(*this)) return;
    WriteFuseBit();
    lorvane::ChipSignal(*this, 2);
}

void USBASPFrm::WxTBWriteFuseClick(wxCommandEvent& event) {
    WxBtnWriteFuseClick(event);
}
