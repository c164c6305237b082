// SPDX-License-Identifier: GPL-3.0-or-later
#include "chip/frame_chip_fuse_failure.h"

#include <array>

#include "chip/frame_chip_session.h"
#include "chip/fuse_word.h"
#include "chip/isp_commands.h"
#include "frame/USBASPFrm.h"
#include "usbasp/usbasp.h"

namespace lorvane {

namespace {

constexpr std::array<uint8_t, 3> kFuseBytes = {kFuseLow, kFuseHigh, kFuseExtended};

const wxString& ByteName(uint8_t which) {
    static const wxString kNames[3] = {wxS("低位"), wxS("高位"), wxS("扩展位")};
    return kNames[which];
}

// "低位E4，高位D9": the bytes the device has.
wxString FuseBytesText(uint32_t enableMask, uint32_t word) {
    wxString text;
    for (uint8_t which : kFuseBytes) {
        if (!fuseBytePresent(enableMask, which)) continue;
        if (!text.empty()) text += wxS("，");
        text += ByteName(which) + wxString::Format(wxS("%02X"), fuseByteOf(word, which));
    }
    return text;
}

}  // namespace

LinkAfterFailure ReopenAfterFailure(USBASPFrm& frame) {
    usbaspDisconnect();
    // A failed request has closed the handle: the programmer must be found
    // on the bus again.
    if (!frame.chipInit()) return LinkAfterFailure::kLost;
    if (!frame.chipEntryProgram()) return LinkAfterFailure::kChipSilent;
    return LinkAfterFailure::kBack;
}

wxString FailureText(LinkAfterFailure link, const wxString& what) {
    return link == LinkAfterFailure::kLost ? wxS("编程器连接中断：") + what : what;
}

std::optional<uint32_t> ReadChipFuses(USBASPFrm& frame) {
    uint32_t word = 0;
    for (uint8_t which : kFuseBytes) {
        if (!fuseBytePresent(frame.FuseEnableMask, which)) continue;
        unsigned char value = 0;
        if (!frame.chipRWFuse(kFuseRead, which, &value)) return std::nullopt;
        word = withFuseByte(word, which, value);
    }
    return word;
}

void ReportFailedFuseWrite(USBASPFrm& frame, const wxString& what) {
    const LinkAfterFailure link = ReopenAfterFailure(frame);
    std::optional<uint32_t> chip;
    if (link == LinkAfterFailure::kBack) chip = ReadChipFuses(frame);
    usbaspDisconnect();
    wxString text = FailureText(link, what) + wxS("\n");
    if (chip) {
        // bytes the device lacks keep the editor's value
        uint32_t word = frame.FuseValue;
        for (uint8_t which : kFuseBytes) {
            if (fuseBytePresent(frame.FuseEnableMask, which))
                word = withFuseByte(word, which, fuseByteOf(*chip, which));
        }
        frame.FuseValue = word;
        frame.RefreshFuse();
        frame.RefreshFuseGuide();
        text += wxS("已从芯片读回熔丝位：") + FuseBytesText(frame.FuseEnableMask, word) +
                wxS("。窗口显示的是芯片中的值。");
        ChipErrorBox(frame, text);
        ChipStatus(frame, wxS("写熔丝位失败，窗口显示芯片中读回的熔丝位"));
        return;
    }
    text += wxS("无法读回芯片中的熔丝位：窗口显示的熔丝位（") +
            FuseBytesText(frame.FuseEnableMask, frame.FuseValue) +
            wxS("）未写入芯片，芯片中的熔丝位未知。");
    ChipErrorBox(frame, text);
    ChipStatus(frame,
               FailureText(link, wxS("写熔丝位失败：窗口显示的熔丝位未写入芯片，芯片中的值未知")));
}

void ReportFailedLockWrite(USBASPFrm& frame, const wxString& what, unsigned char readForm) {
    const LinkAfterFailure link = ReopenAfterFailure(frame);
    bool read = false;
    unsigned char value = 0;
    if (link == LinkAfterFailure::kBack) read = frame.chipRWLock(readForm, &value);
    usbaspDisconnect();
    wxString text = FailureText(link, what) + wxS("\n");
    if (read) {
        frame.LockValue = value;
        frame.RefreshFuse();
        frame.RefreshFuseGuide();
        text += wxString::Format(wxS("已从芯片读回锁定位：%02X。窗口显示的是芯片中的值。"), value);
        ChipErrorBox(frame, text);
        ChipStatus(frame, wxS("写锁定位失败，窗口显示芯片中读回的锁定位"));
        return;
    }
    text += wxString::Format(
        wxS("无法读回芯片中的锁定位：窗口显示的锁定位（%02X）未写入芯片，芯片中的锁定位未知。"),
        frame.LockValue);
    ChipErrorBox(frame, text);
    ChipStatus(frame,
               FailureText(link, wxS("写锁定位失败：窗口显示的锁定位未写入芯片，芯片中的值未知")));
}

}  // namespace lorvane
