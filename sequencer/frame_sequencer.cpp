// SPDX-License-Identifier: GPL-3.0-or-later
// One step of a programming run or read-back per tick of the 100 ms timer,
// with the texts, messages and tones of each step. The order of the steps
// comes from the step table (run_steps.h); this file does the window's part.
#include "sequencer/frame_sequencer.h"

#include <vector>

#include "bootloader/frame_factory_bootloader.h"
#include "chip/frame_chip_session.h"
#include "chip/frame_chip_tpi.h"
#include "chip/lock_form.h"
#include "frame/USBASPFrm.h"
#include "frame/utf8_text.h"
#include "memory/frame_judgements.h"
#include "memory/frame_transfer_start.h"
#include "memory/transfer_monitor.h"
#include "platform/sleep.h"
#include "platform/tone.h"
#include "production/frame_production.h"
#include "sequencer/frame_run_inputs.h"
#include "sequencer/run_steps.h"
#include "usbasp/link_claim.h"
#include "usbasp/usbasp.h"

namespace lorvane {
namespace {

constexpr unsigned kToneHz = 2489;

bool OptionTicked(const USBASPFrm& f, RunOption option) {
    switch (option) {
        case RunOption::Always:
            return true;
        case RunOption::ReadId:
            return f.WxChkReadID->GetValue();
        case RunOption::Erase:
            return f.WxChkChipErasure->GetValue();
        case RunOption::Blank:
            return f.WxChkChipBlank->GetValue();
        case RunOption::FlashBurn:
            return f.WxChkChipFlashBurn->GetValue();
        case RunOption::EepromBurn:
            return f.WxChkChipEEPROMBurn->GetValue();
        case RunOption::VerifyFlash:
            return f.WxChkVerifyFlash->GetValue();
        case RunOption::VerifyEeprom:
            return f.WxChkVerifyEEPROM->GetValue();
        case RunOption::Fuses:
            return f.WxChkFuseBurn->GetValue();
        case RunOption::Lock:
            return f.WxChkChipLock->GetValue();
    }
    return false;
}

void Label(USBASPFrm& f, const wxString& text) {
    f.WxStaProgStatus->SetLabel(text);
}

void Status(USBASPFrm& f, const wxString& text) {
    f.WxStatusBar1->SetStatusText(text, 0);
}

void Notice(USBASPFrm& f, const wxString& text) {
    ChipNotice(f, text);
}

void ErrorBox(USBASPFrm& f, const wxString& text) {
    ChipErrorBox(f, text);
}

// The transfer a memory step moves, as its label and messages name it.
wxString TransferName(StepWork work, int memory) {
    const bool flash = memory == 0;
    switch (work) {
        case StepWork::StartBlank:
        case StepWork::JudgeBlank:
            return flash ? wxS("检查Flash空间") : wxS("检查EEPROM空间");
        case StepWork::StartWrite:
        case StepWork::FinishWrite:
            return flash ? wxS("写入Flash") : wxS("写入EEPROM");
        case StepWork::StartVerify:
        case StepWork::JudgeVerify:
            return flash ? wxS("校验Flash") : wxS("校验EEPROM");
        default:
            return flash ? wxS("读Flash") : wxS("读EEPROM");
    }
}

StepResult StartTransfer(USBASPFrm& f, const RunStep& step) {
    Label(f, TransferName(step.work, step.memory) + wxS("..."));
    if (step.work == StepWork::StartRead)
        Status(f, step.memory == 0 ? wxS("正在读取Flash...") : wxS("正在读取EEPROM..."));
    f.WxGauProcess->SetValue(0);
    const unsigned char which = static_cast<unsigned char>(step.memory);
    int started = 0;
    switch (step.work) {
        case StepWork::StartBlank:
            started = f.ChipCheckBlank(which);
            break;
        case StepWork::StartWrite:
            started = f.ChipWrite(which);
            break;
        case StepWork::StartVerify:
            started = f.ChipVerify(which);
            break;
        default:
            started = f.ReadTarget(which);
            break;
    }
    f.Sequencer.transferId = started ? f.Transfer->record().id : 0;
    return StepResult::Done;
}

enum class TransferState { Running, Complete, Failed };

TransferState StateOfTransfer(const USBASPFrm& f) {
    if (f.Sequencer.transferId == 0) return TransferState::Failed;
    const TransferRecord r = f.Transfer->record();
    if (r.id != f.Sequencer.transferId) return TransferState::Failed;
    if (r.finished && r.failed) return TransferState::Failed;
    // The worker hands 100 to the gauge after its last buffer access.
    if (r.finished && f.WxGauProcess->GetValue() == 100) return TransferState::Complete;
    return TransferState::Running;
}

// A transfer that failed part way or never started ends the run: a
// half-written chip must not pass for a finished one.
void EndWithTransferFailure(USBASPFrm& f, const RunStep& step) {
    f.ProgStatus = kIdleState;
    const wxString name = TransferName(step.work, step.memory);
    const TransferRecord r = f.Transfer->record();
    wxString text;
    if (f.Sequencer.transferId != 0 && r.id == f.Sequencer.transferId) {
        text = wxString::Format(wxS("%s在地址0x%04X处失败，操作未完成！"), name, r.failedAddress);
        // A programmer that vanished or stopped answering is no chip fault.
        if (r.end == TransferEnd::LinkLost) text = wxS("编程器连接中断：") + text;
    } else {
        text = name + wxS("未能开始，操作未完成！");
    }
    Label(f, name + wxS("...失败"));
    Status(f, text);
    ErrorBox(f, text);
}

StepResult JudgeBlank(USBASPFrm& f, const RunStep& step) {
    const bool flash = step.memory == 0;
    if (MemoryIsBlank(f, static_cast<unsigned char>(step.memory))) {
        Label(f, flash ? wxS("检查Flash空间...全空") : wxS("检查EEPROM空间...全空"));
        Status(f, flash ? wxS("Flash空间全空") : wxS("EEPROM空间全空"));
        return StepResult::Done;
    }
    f.ProgStatus = kIdleState;
    Label(f, flash ? wxS("检查Flash空间...非空") : wxS("检查EEPROM空间...非空"));
    Notice(f, flash ? wxS("芯片Flash非空！") : wxS("芯片EEPROM非空！"));
    Status(f, flash ? wxS("Flash空间非空") : wxS("EEPROM空间非空"));
    return StepResult::EndRun;
}

StepResult FinishWrite(USBASPFrm& f, const RunStep& step) {
    if (step.memory == 0) {
        Status(f, wxS("Flash写入完成"));
        Label(f, wxS("写入Flash...完成"));
    } else {
        Label(f, wxS("写入EEPROM...完成"));
        Status(f, wxS("EEPROM写入完成"));
    }
    return StepResult::Done;
}

StepResult JudgeVerify(USBASPFrm& f, const RunStep& step) {
    const bool flash = step.memory == 0;
    const wxString failure = VerifyFailureText(f, static_cast<unsigned char>(step.memory));
    if (failure.empty()) {
        Label(f, flash ? wxS("校验Flash...成功") : wxS("校验EEPROM...成功"));
        Status(f, flash ? wxS("校验Flash成功") : wxS("校验EEPROM成功"));
        return StepResult::Done;
    }
    f.ProgStatus = kIdleState;
    Label(f, flash ? wxS("校验Flash...失败") : wxS("校验EEPROM...失败"));
    Notice(f, failure);
    Status(f, failure);
    return StepResult::EndRun;
}

void ReadBackTones() {
    PlayTone(kToneHz, 100);
    SleepMs(50);
    PlayTone(kToneHz, 100);
}

StepResult ShowRead(USBASPFrm& f, const RunStep& step) {
    ReadBackTones();
    const bool flash = step.memory == 0;
    Label(f, flash ? wxS("读Flash...完成") : wxS("读EEPROM...完成"));
    Status(f, flash ? wxS("读Flash完成") : wxS("读EEPROM完成"));
    f.ProgStatus = kIdleState;
    ShowReadBack(f, static_cast<unsigned char>(step.memory));
    return StepResult::Done;
}

// The wait steps: nothing until the transfer ends; a failed one ends the run.
StepResult WaitStep(USBASPFrm& f, const RunStep& step, bool& showState) {
    switch (StateOfTransfer(f)) {
        case TransferState::Running:
            return StepResult::Waiting;
        case TransferState::Failed:
            EndWithTransferFailure(f, step);
            showState = false;
            return StepResult::EndRun;
        case TransferState::Complete:
            break;
    }
    StepResult r = StepResult::Done;
    switch (step.work) {
        case StepWork::JudgeBlank:
            r = JudgeBlank(f, step);
            break;
        case StepWork::FinishWrite:
            r = FinishWrite(f, step);
            break;
        case StepWork::JudgeVerify:
            r = JudgeVerify(f, step);
            break;
        default:
            r = ShowRead(f, step);
            break;
    }
    if (r == StepResult::EndRun) showState = false;
    return r;
}

// A one-shot step as its label and the run's end name it.
wxString ChipStepName(StepWork work) {
    switch (work) {
        case StepWork::Signature:
            return wxS("读识别字");
        case StepWork::Erase:
            return wxS("芯片擦除");
        case StepWork::WriteFuses:
            return wxS("写熔丝位");
        default:
            return wxS("写锁定位");
    }
}

// The status text of a one-shot step; the signature check has none.
wxString ChipStepStatus(StepWork work, bool ok) {
    switch (work) {
        case StepWork::Erase:
            return ok ? wxS("目标芯片擦取成功") : wxS("目标芯片擦取失败");
        case StepWork::WriteFuses:
            return ok ? wxS("写熔丝成功") : wxS("写熔丝失败");
        case StepWork::WriteLock:
            return ok ? wxS("写锁定位成功") : wxS("写锁定位失败");
        default:
            return wxString();
    }
}

// The end of a run that went past failed steps: their status texts stay in
// the status bar and the box names them.
void ReportFailedSteps(USBASPFrm& f, const std::vector<StepWork>& failed) {
    wxString names, statuses;
    for (StepWork work : failed) {
        if (!names.empty()) {
            names += wxS("、");
            statuses += wxS("，");
        }
        names += ChipStepName(work);
        statuses += ChipStepStatus(work, false);
    }
    Status(f, statuses);
    ErrorBox(f, wxS("编程操作结束，以下步骤未成功：") + names);
}

StepResult Complete(USBASPFrm& f) {
    f.ProgStatus = kIdleState;
    for (int i = 0; i < 2; ++i) {
        PlayTone(kToneHz, 50);
        SleepMs(50);
    }
    usbaspDisconnect();
    f.Sequencer.completed = true;
    const std::vector<StepWork> failed = f.Sequencer.failures.steps();
    if (failed.empty())
        Notice(f, wxS("编程操作完成！"));
    else
        ReportFailedSteps(f, failed);
    return StepResult::Done;
}

// The signature check of step 1 asks about a mismatch only for a chip other
// than the one the user already chose to go on with in this run.
bool ContinueWithChip(USBASPFrm& f) {
    if (f.IDMatched || ToUtf8(f.ChipID) == f.Sequencer.acceptedSignature) return true;
    if (!ContinueDespiteMismatch(f)) return false;
    f.Sequencer.acceptedSignature = ToUtf8(f.ChipID);
    return true;
}

// A lock byte whose lock bits are all 1 would program nothing: nothing is
// sent, and nothing claims a locked chip.
StepResult NothingToLock(USBASPFrm& f) {
    Status(f, wxString::Format(wxS("锁定位为%02X，未锁定任何内容"), f.LockValue));
    Label(f, wxS("写锁定位...未锁定任何内容"));
    return StepResult::Done;
}

// The erase of a USB AVR's factory bootloader declined: the run ends before
// anything was erased or written, and its end claims nothing.
StepResult KeepBootloader(USBASPFrm& f, bool& showState) {
    f.ProgStatus = kIdleState;
    showState = false;
    Label(f, wxS("芯片擦除...已取消"));
    Status(f, wxS("编程未进行：未擦除芯片，未写入任何内容（引导区的USB引导程序仍在）"));
    return StepResult::EndRun;
}

// The steps that call a one-shot operation hold the programmer for it.
StepResult ChipStep(USBASPFrm& f, const RunStep& step, bool& showState) {
    const UsbaspClaim claim;
    if (!claim) return StepResult::Waiting;
    bool ok = true;
    switch (step.work) {
        case StepWork::Signature:
            ok = f.ReadID() == 1;
            if (ok && !ContinueWithChip(f)) {
                f.ProgStatus = kIdleState;
                showState = false;
                return StepResult::EndRun;
            }
            break;
        case StepWork::Erase:
            switch (ConfirmBootloaderErase(f)) {
                case BootloaderErase::Declined:
                    return KeepBootloader(f, showState);
                case BootloaderErase::NoSession:
                    ok = false;
                    break;
                case BootloaderErase::Go:
                    ok = f.EraseTarget();
                    break;
            }
            break;
        case StepWork::WriteFuses:
            ok = f.WriteFuseBit();
            break;
        default:
            if (lockValueLocksNothing(f.ChipClass, f.LockValue, f.LockBitMask))
                return NothingToLock(f);
            ok = f.WriteLockBit();
            break;
    }
    const wxString status = ChipStepStatus(step.work, ok);
    if (!status.empty()) Status(f, status);
    if (ok) return StepResult::Done;
    // The operation has said why (its box or status text); the label keeps
    // the failure in view.
    Label(f, ChipStepName(step.work) + wxS("...失败"));
    if (!failureEndsRun(step.work)) {
        f.Sequencer.failures.add(step.work);
        return StepResult::Done;
    }
    f.ProgStatus = kIdleState;
    showState = false;
    return StepResult::EndRun;
}

// A step whose check box was ticked during the run, after the start checked
// what the run takes, and that lacks its image or values: nothing is sent for
// it and the run ends, so that no write of nothing passes for a write.
bool EndForLackingInput(USBASPFrm& f, const RunStep& step) {
    const wxString lacks = StepLacksText(f, step.work, step.memory);
    if (lacks.empty()) return false;
    f.ProgStatus = kIdleState;
    const wxString name =
        startsTransfer(step.work) ? TransferName(step.work, step.memory) : ChipStepName(step.work);
    Label(f, name + wxS("...失败"));
    Status(f, wxS("编程操作未完成"));
    ErrorBox(f, wxS("编程操作未完成：\n") + lacks);
    return true;
}

}  // namespace

bool RunStepTick(USBASPFrm& f) {
    const uint8_t state = f.ProgStatus;
    const RunStep step = runStep(state);
    if (step.work == StepWork::None || step.work == StepWork::Idle) return true;
    // The blank check covers the EEPROM too, where the chip has one.
    const bool blankStep = step.work == StepWork::StartBlank || step.work == StepWork::JudgeBlank;
    const bool noMemory = step.memory == 1 && blankStep && ChipLacksEeprom(f);
    if (!OptionTicked(f, step.option) || noMemory) {
        f.ProgStatus = nextState(state, StepResult::Skipped);
        return true;
    }
    bool showState = true;
    if (EndForLackingInput(f, step)) return false;
    StepResult result = StepResult::Done;
    if (startsTransfer(step.work))
        result = StartTransfer(f, step);
    else if (waitsForTransfer(step.work))
        result = WaitStep(f, step, showState);
    else if (step.work == StepWork::Complete)
        result = Complete(f);
    else
        result = ChipStep(f, step, showState);
    // A step that ended the run has set state 0 before its message.
    if (result != StepResult::EndRun && f.ProgStatus == state)
        f.ProgStatus = nextState(state, result);
    return showState;
}

void StartSequence(USBASPFrm& f, uint8_t firstState) {
    if (f.Transfer && f.Transfer->running()) {
        ShowProgrammerBusy(f);
        return;
    }
    if (!DeviceReady(f)) return;
    // Between the boards of the production loop only the loop starts runs.
    if (ProductionActive(f) && !f.Sequencer.keepMessages) {
        Status(f, wxS("量产进行中，停止量产后才能进行此操作"));
        return;
    }
    // A start during a run starts over; only a running transfer or another
    // operation on the programmer keeps it out.
    const UsbaspClaim claim;
    if (!claim) {
        ShowProgrammerBusy(f);
        return;
    }
    // The gate's message boxes deliver ticks; the run in progress, if any,
    // stays where it is until this start has decided.
    // Nothing goes to the chip before the run has all it needs.
    const bool wasRunning = f.Sequencer.stepRunning;
    f.Sequencer.stepRunning = true;
    const bool go = (firstState != kRunFirstState || RunInputsReady(f)) && SignatureGate(f);
    f.Sequencer.stepRunning = wasRunning;
    if (!go) return;
    f.Sequencer.failures.clear();
    f.Sequencer.completed = false;
    // The gate asked about a mismatch and got a Yes: step 1 does not ask again.
    f.Sequencer.acceptedSignature = f.IDMatched ? std::string() : ToUtf8(f.ChipID);
    // The label of the last run's last step is no part of this one.
    Label(f, wxString());
    f.ProgStatus = firstState;
}

}  // namespace lorvane

void USBASPFrm::WxTimer_sysTimer(wxTimerEvent& /*event*/) {
    // A tick inside a message box of a running step neither repeats nor
    // advances it; in state 0 only the watch runs, guarded by its own flags.
    if (Sequencer.stepRunning && ProgStatus != lorvane::kIdleState) return;
    bool showState = true;
    if (ProgStatus == lorvane::kIdleState) {
        // The loop's images are the job's: no reload offer while it runs.
        if (lorvane::ProductionActive(*this))
            lorvane::ProductionTick(*this);
        else
            lorvane::RunReloadWatch(*this);
    } else {
        Sequencer.stepRunning = true;
        showState = lorvane::RunStepTick(*this);
        Sequencer.stepRunning = false;
    }
    if (!showState) return;
    WxStaticText7->SetLabel(wxString::Format(wxS("ProgStatus = %d"), ProgStatus));
    Update();
}

void USBASPFrm::WxBtnProgrameClick(wxCommandEvent& /*event*/) {
    lorvane::StartSequence(*this, lorvane::kRunFirstState);
}

void USBASPFrm::WxTBProgramingClick(wxCommandEvent& /*event*/) {
    lorvane::StartSequence(*this, lorvane::kRunFirstState);
}

void USBASPFrm::WxTBReadFLASHClick(wxCommandEvent& /*event*/) {
    lorvane::StartSequence(*this, lorvane::kReadFlashState);
}

void USBASPFrm::WxTBReadEEPROMClick(wxCommandEvent& /*event*/) {
    if (DeviceLoaded && lorvane::ChipLacksEeprom(*this)) {
        const wxString text = lorvane::NoEepromText(*this, wxS("读取EEPROM"));
        lorvane::ChipNotice(*this, text);
        lorvane::ChipStatus(*this, text);
        return;
    }
    lorvane::StartSequence(*this, lorvane::kReadEepromState);
}
