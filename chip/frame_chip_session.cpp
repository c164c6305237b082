// SPDX-License-Identifier: GPL-3.0-or-later
#include "chip/frame_chip_session.h"

#include "chip/frame_chip_mismatch.h"
#include "chip/frame_chip_tpi.h"
#include "chip/isp_pins.h"

#include "chip/signal_pattern.h"
#include "frame/USBASPFrm.h"
#include "frame/utf8_text.h"
#include "memory/frame_transfer_start.h"
#include "platform/sleep.h"
#include "platform/tone.h"
#include "usbasp/usbasp.h"

namespace lorvane {

void ChipErrorBox(USBASPFrm& frame, const wxString& text) {
    if (KeptForBoard(frame, text)) return;
    wxMessageBox(text, wxS("出错了！"), wxOK | wxICON_ERROR, &frame);
}

void ChipNotice(USBASPFrm& frame, const wxString& text) {
    if (KeptForBoard(frame, text)) return;
    wxMessageBox(text, wxS("提示"), wxOK | wxICON_INFORMATION, &frame);
}

bool KeptForBoard(USBASPFrm& frame, const wxString& text) {
    if (!frame.Sequencer.keepMessages) return false;
    frame.Sequencer.keptMessages.push_back(ToUtf8(text));
    return true;
}

bool ChipQuestion(USBASPFrm& frame, const wxString& text) {
    return wxMessageBox(text, wxS("提示"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, &frame) ==
           wxYES;
}

void ChipStatus(USBASPFrm& frame, const wxString& text) {
    frame.WxStatusBar1->SetStatusText(text, 0);
}

void PlaySignal(int tones) {
    for (const SignalStep& step : signalPattern(tones)) {
        if (step.silenceBeforeMs != 0) SleepMs(step.silenceBeforeMs);
        PlayTone(kSignalHz, step.toneMs);
    }
}

void ChipSignal(const USBASPFrm& frame, int tones) {
    if (frame.SoundEnabled) PlaySignal(tones);
}

void ProgrammerMissingBox(USBASPFrm& frame) {
    if (UsesTpi(frame) && TpiRefusedByProgrammer()) {
        TpiProgrammerBox(frame);
        return;
    }
    const wxString bound = FromUtf8(usbaspBoundProgrammer());
    switch (usbaspLastOpenFailure()) {
        case UsbaspOpenFailure::NoMatch:
            ChipErrorBox(frame,
                         wxS("未找到本窗口绑定的编程器 ") + bound +
                             wxS("，请检查！\n没有使用其他编程器；“关于”页列出了找到的编程器。"));
            return;
        case UsbaspOpenFailure::Ambiguous:
            ChipErrorBox(frame, wxS("有多个编程器使用序列号 ") + bound +
                                    wxS("，无法区分！\n请改用端口路径（见“关于”页）启动本窗口。"));
            return;
        case UsbaspOpenFailure::HeldElsewhere:
            ChipErrorBox(
                frame,
                wxS("编程器正被另一个窗口使用！\n请关闭那个窗口，或为本窗口选择另一个编程器。"));
            return;
        default:
            break;
    }
    wxString text = wxS("编程器未连接，请检查！");
    if (usbaspLastOpenFailure() == UsbaspOpenFailure::AccessDenied)
        text +=
            wxS("\n已找到编程器，但没有访问权限：请将 packaging/60-lorvane-usbasp.rules "
                "复制到 /etc/udev/rules.d/（或安装 lorvane 软件包），然后重新插拔编程器。");
    ChipErrorBox(frame, text);
}

void ProgrammingModeBox(USBASPFrm& frame) {
    wxString text = wxS("进入编程模式失败！");
    if (UsesTpi(frame) && !TpiEntryFailureText().empty()) text += wxS("\n") + TpiEntryFailureText();
    if (ispDataOnPortE(ToUtf8(frame.DeviceName)))
        text += wxS("\n") + frame.DeviceName +
                wxS("的编程数据线不在MOSI/MISO上：编程器MOSI接PE0（PDI），MISO接PE1（PDO），"
                    "SCK接PB1。");
    ChipErrorBox(frame, text);
}

bool OpenChipSession(USBASPFrm& frame) {
    if (!frame.chipInit()) {
        ProgrammerMissingBox(frame);
        usbaspDisconnect();
        return false;
    }
    if (!frame.chipEntryProgram()) {
        ProgrammingModeBox(frame);
        usbaspDisconnect();
        return false;
    }
    return true;
}

bool ContinueDespiteMismatch(USBASPFrm& frame) {
    if (frame.IDMatched) return true;
    // A production board of another chip is never written: no offer to go on.
    if (frame.Sequencer.keepMessages) {
        KeptForBoard(frame, wxS("目标芯片ID:") + frame.ChipID + wxS("与选定MCU不同!"));
        return false;
    }
    switch (OfferMatchingChips(frame, true)) {
        case MismatchChoice::NoMatch:
            break;
        case MismatchChoice::GoOn:
            return true;
        case MismatchChoice::Switched:
        case MismatchChoice::Stop:
            return false;
    }
    return ChipQuestion(frame, wxS("目标芯片ID:") + frame.ChipID + wxS("与选定MCU不同，继续吗？"));
}

bool SignatureGate(USBASPFrm& frame) {
    return frame.ReadID() == 1 && ContinueDespiteMismatch(frame);
}

bool DeviceReady(USBASPFrm& frame) {
    if (frame.DeviceLoaded) return true;
    ChipErrorBox(frame,
                 wxS("没有加载器件信息（未找到器件库device.xml，或其中没有芯片），"
                     "无法操作芯片！请将device.xml放到工作目录或程序的数据目录后重新启动。"));
    return false;
}

UsbaspClaim ClaimForOneShot(USBASPFrm& frame) {
    if (!DeviceReady(frame)) return UsbaspClaim::none();
    if (frame.ProgStatus == 0) {
        UsbaspClaim claim;
        if (claim) return claim;
    }
    ShowProgrammerBusy(frame);
    return UsbaspClaim::none();
}

}  // namespace lorvane
