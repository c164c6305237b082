// SPDX-License-Identifier: GPL-3.0-or-later
// The production loop on the window's timer: the probe for a board, each
// board's serial number and run through the sequencer, its log line, and the
// wait until it is taken off.
#include <wx/stopwatch.h>

#include <chrono>

#include "chip/frame_chip_fuse_failure.h"
#include "chip/frame_chip_session.h"
#include "chip/fuse_word.h"
#include "chip/lock_form.h"
#include "chip/signature.h"
#include "frame/USBASPFrm.h"
#include "frame/control_ids.h"
#include "frame/file_name_text.h"
#include "frame/utf8_text.h"
#include "memory/transfer_monitor.h"
#include "platform/sleep.h"
#include "production/frame_job.h"
#include "production/frame_production.h"
#include "production/frame_production_view.h"
#include "production/job_counter.h"
#include "production/production_log.h"
#include "production/production_page.h"
#include "sequencer/frame_sequencer.h"
#include "sequencer/run_steps.h"
#include "usbasp/link_claim.h"
#include "usbasp/usbasp.h"

namespace lorvane {
namespace {

// The slowest SCK of the connect request (32 kHz): a probe must reach a chip
// on any clock, a fresh one on its 128 kHz oscillator included.
constexpr uint8_t kProbeClockOption = 0;
// Between the two signature reads of a probe: a board still settling onto
// the contacts reads differently or not at all.
constexpr unsigned kProbeRereadMs = 20;

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ProductionPage& Page(USBASPFrm& f) {
    return *f.Production;
}

// The programming page and the tools stay off while the loop runs: the
// job's device, images, ticks and fuse values are what every board gets.
void LockWindow(USBASPFrm& f, bool locked) {
    f.WxPageProgram->Enable(!locked);
    for (int id : {ID_WXTBOPENFLASH, ID_WXTBOPENEEPROM, ID_WXTBREADFUSE, ID_WXTBWRITEFUSE,
                   ID_WXTBREADFLASH, ID_WXTBREADEEPROM, ID_WXTBPROGRAMING})
        f.WxToolBar1->EnableTool(id, !locked);
}

std::string ProgrammerOfLink() {
    UsbaspIdentity identity;
    if (usbaspOpenedIdentity(&identity) && !identity.serial.empty()) return identity.serial;
    UsbPlace place;
    if (usbaspOpenedPlace(&place)) return place.path;
    return std::string();
}

std::string ProbeSignature(USBASPFrm& f, ProbeFind& find) {
    const uint8_t heldClock = f.ClockOption;
    f.ClockOption = kProbeClockOption;
    std::string text;
    find = ProbeFind::NoChip;
    if (!f.chipInit()) {
        find = ProbeFind::NoProgrammer;
    } else {
        Page(f).programmerName = ProgrammerOfLink();
        if (f.chipEntryProgram()) {
            unsigned char first[3] = {0, 0, 0}, second[3] = {0, 0, 0};
            const bool a = f.chipSignature(first);
            SleepMs(kProbeRereadMs);
            const bool b = f.chipSignature(second);
            if (a && b && std::equal(first, first + 3, second)) {
                text = formatSignature(first);
                const bool blank = (first[0] == 0xFF && first[1] == 0xFF && first[2] == 0xFF) ||
                                   (first[0] == 0 && first[1] == 0 && first[2] == 0);
                if (blank)
                    find = ProbeFind::NoChip;
                else if (signatureMatches(text, ToUtf8(f.DeviceID)))
                    find = ProbeFind::JobChip;
                else
                    find = ProbeFind::WrongChip;
            } else if (a || b) {
                find = ProbeFind::Unsteady;
            }
        }
    }
    usbaspDisconnect();
    f.ClockOption = heldClock;
    return text;
}

void StopWithBox(USBASPFrm& f, const wxString& text) {
    ProductionPage& p = Page(f);
    p.loop.abort();
    LockWindow(f, false);
    ShowProductionResult(f, wxS("量产已停止：") + text.BeforeFirst('\n'), ResultTone::Warning);
    ShowProductionState(f);
    ChipStatus(f, wxS("量产已停止"));
    ChipErrorBox(f, text + wxS("\n量产已停止。"));
}

void PutBackImages(USBASPFrm& f) {
    BoardInProgress& b = Page(f).board;
    if (!b.imagesPatched) return;
    std::copy(b.flash.begin(), b.flash.end(), f.FlashBuf.begin());
    std::copy(b.eeprom.begin(), b.eeprom.end(), f.EEPROMBuf.begin());
    f.FlashDataLen = b.flashLength;
    f.EEPROMDataLen = b.eepromLength;
    b.imagesPatched = false;
}

// The board's number goes into a copy of its image, after the counter past
// it is in the job file: a crash from here on never hands it out again.
bool PatchSerial(USBASPFrm& f) {
    ProductionPage& p = Page(f);
    BoardInProgress& b = p.board;
    if (!p.job || !p.job->serial) return true;
    SerialSpec& spec = *p.job->serial;
    const bool flash = spec.memory == SerialMemory::Flash;
    std::vector<unsigned char>& image = flash ? f.FlashBuf : f.EEPROMBuf;
    int& length = flash ? f.FlashDataLen : f.EEPROMDataLen;
    // The number comes from the job file, which other windows may share.
    const SerialTake take = takeSerialNumber(p.jobFile, spec);
    if (!take.ok) {
        if (!take.serial.ok()) {
            StopWithBox(f, wxString::Format(wxS("序列号%llu无法使用：%s。"),
                                            static_cast<unsigned long long>(spec.next),
                                            SerialErrorText(take.serial)));
        } else {
            StopWithBox(f, wxS("无法从任务文件取得下一个序列号：\n") + FromUtf8(take.reason));
        }
        return false;
    }
    SerialSpec board = spec;
    board.next = take.number;
    const SerialBoard serial = serialForBoard(board, image, length);
    if (!serial.result.ok()) {
        StopWithBox(f, wxString::Format(wxS("序列号%llu无法使用：%s。"),
                                        static_cast<unsigned long long>(take.number),
                                        SerialErrorText(serial.result)));
        return false;
    }
    spec.next = take.nextStored;
    p.serialNext->ChangeValue(
        wxString::Format(wxS("%llu"), static_cast<unsigned long long>(spec.next)));
    b.serial = serial.number;
    b.serialBytes = serial.bytes;
    b.flash = f.FlashBuf;
    b.eeprom = f.EEPROMBuf;
    b.flashLength = f.FlashDataLen;
    b.eepromLength = f.EEPROMDataLen;
    b.imagesPatched = true;
    std::copy(serial.patch.image.begin(), serial.patch.image.end(), image.begin());
    length = serial.patch.writeLength;
    return true;
}

void FinishBoard(USBASPFrm& f);

void BeginBoard(USBASPFrm& f, const std::string& signature) {
    ProductionPage& p = Page(f);
    p.board = BoardInProgress{};
    BoardInProgress& b = p.board;
    b.started = std::time(nullptr);
    b.startedMs = NowMs();
    b.signature = signature;
    if (!PatchSerial(f)) return;
    b.active = true;
    ShowProductionResult(f,
                         b.serial ? wxString::Format(wxS("正在编程…（序列号 %llu）"),
                                                     static_cast<unsigned long long>(*b.serial))
                                  : wxString(wxS("正在编程…")),
                         ResultTone::Plain);
    f.Sequencer.keptMessages.clear();
    f.Sequencer.keepMessages = true;
    f.Sequencer.completed = false;
    StartSequence(f, kRunFirstState);
    // The start refused (the gate said why): the board is done, and bad.
    if (f.ProgStatus == kIdleState) FinishBoard(f);
}

// The fuse and lock bytes the board holds now, for its log line.
void ReadBackForLog(USBASPFrm& f, ProductionLogRecord& record) {
    const UsbaspClaim claim;
    if (!claim || !f.chipInit()) {
        usbaspDisconnect();
        return;
    }
    if (f.chipEntryProgram()) {
        if (std::optional<uint32_t> word = ReadChipFuses(f))
            for (uint8_t which = 0; which < 3; ++which)
                if (fuseBytePresent(f.FuseEnableMask, which))
                    record.fuses.push_back(fuseByteOf(*word, which));
        const LockForms forms = lockFormsFor(f.ChipClass);
        unsigned char lock = 0;
        if (forms.known && f.chipRWLock(forms.read, &lock)) record.lock = lock;
    }
    usbaspDisconnect();
}

// The failing step as its label names it ("写入Flash...失败" gives 写入Flash).
wxString FailedStepName(USBASPFrm& f) {
    const wxString label = f.WxStaProgStatus->GetLabel();
    const int dots = label.Find(wxS("..."));
    if (dots != wxNOT_FOUND && dots > 0) return label.Left(static_cast<size_t>(dots));
    return wxS("编程");
}

// What every line of a board says: when, where, which chip and job.
ProductionLogRecord BoardRecord(const ProductionPage& p, const BoardInProgress& b) {
    ProductionLogRecord record;
    record.started = b.started;
    record.programmer = p.programmerName;
    record.chip = p.job ? p.job->device : std::string();
    // "1E9307": three pairs of hex digits.
    for (size_t k = 0; k + 1 < b.signature.size(); k += 2)
        record.signature.push_back(
            static_cast<uint8_t>(std::stoul(b.signature.substr(k, 2), nullptr, 16)));
    record.jobFile = p.jobFile;
    if (p.job) {
        record.flashSha256 = p.job->flash.empty() ? std::string() : p.job->flashSha256;
        record.eepromSha256 = p.job->eeprom.empty() ? std::string() : p.job->eepromSha256;
    }
    return record;
}

bool AppendLine(USBASPFrm& f, const ProductionLogRecord& record) {
    ProductionPage& p = Page(f);
    const LogWriteOutcome logged = appendProductionLog(p.job->logFile, record);
    if (logged.ok()) return true;
    // Without its line a board counts as nothing, good or bad.
    StopWithBox(f, wxS("无法写入量产日志：\n") + FromUtf8(p.job->logFile) +
                       wxString::Format(wxS("\n（错误 %d）本块板子未计入良品。"), logged.error));
    return false;
}

// A board of another chip: nothing is sent to it, its line says what it is.
bool LogWrongChip(USBASPFrm& f, const std::string& signature) {
    ProductionPage& p = Page(f);
    BoardInProgress b;
    b.started = std::time(nullptr);
    b.signature = signature;
    ProductionLogRecord record = BoardRecord(p, b);
    record.failedStep = ToUtf8(wxS("读识别字"));
    record.message =
        ToUtf8(wxS("芯片型号不符：读到ID ") + FromUtf8(signature) + wxS("，未操作此芯片"));
    return AppendLine(f, record);
}

void FinishBoard(USBASPFrm& f) {
    ProductionPage& p = Page(f);
    BoardInProgress& b = p.board;
    b.active = false;
    const bool good = f.Sequencer.completed && f.Sequencer.failures.steps().empty();
    std::vector<std::string> messages = f.Sequencer.keptMessages;
    PutBackImages(f);

    ProductionLogRecord record = BoardRecord(p, b);
    record.serial = b.serial;
    record.serialBytes = b.serialBytes;
    if (!good) {
        record.failedStep = ToUtf8(FailedStepName(f));
        // The run's own message where it gave one, else what the status bar says.
        wxString message;
        for (const std::string& m : messages) {
            if (!message.empty()) message += wxS("；");
            message += FromUtf8(m);
        }
        if (message.empty()) message = f.WxStatusBar1->GetStatusText(0);
        message.Replace(wxS("\n"), wxS(" "));
        record.message = ToUtf8(message);
    }
    ReadBackForLog(f, record);
    f.Sequencer.keepMessages = false;
    f.Sequencer.keptMessages.clear();
    record.durationMs = NowMs() - b.startedMs;

    const LogWriteOutcome logged = appendProductionLog(p.job->logFile, record);
    if (!logged.ok()) {
        // Without its line a board counts as nothing, good or bad.
        StopWithBox(f,
                    wxS("无法写入量产日志：\n") + FromUtf8(p.job->logFile) +
                        wxString::Format(wxS("\n（错误 %d）本块板子未计入良品。"), logged.error));
        return;
    }
    p.loop.boardDone(NowMs(), good);
    PlaySignal(good ? 1 : 3);
    wxString text;
    if (good) {
        text = wxS("良品");
        if (b.serial)
            text += wxString::Format(wxS("（序列号 %llu）"),
                                     static_cast<unsigned long long>(*b.serial));
    } else {
        text = wxS("不良：") + FromUtf8(record.failedStep) + wxS("\n") + FromUtf8(record.message);
    }
    if (p.loop.phase() == LoopPhase::Stopped) {
        LockWindow(f, false);
        text += wxS("\n量产已停止");
    } else {
        text += wxS("\n请取下芯片");
    }
    ShowProductionResult(f, text, good ? ResultTone::Good : ResultTone::Bad);
    ShowProductionState(f);
}

void Probe(USBASPFrm& f) {
    ProductionPage& p = Page(f);
    ProbeFind find = ProbeFind::NoChip;
    std::string signature;
    // The interval runs from one probe's start to the next one's: timed from
    // its end, a probe would wait for one 100 ms tick more every time.
    const int64_t startedMs = NowMs();
    {
        // Let go before a board starts: the run claims the link itself.
        const UsbaspClaim claim;
        if (!claim) return;  // another operation has the link; the next tick tries
        signature = ProbeSignature(f, find);
    }
    const LoopPhase before = p.loop.phase();
    if (find == ProbeFind::WrongChip && before == LoopPhase::WaitChip &&
        !LogWrongChip(f, signature))
        return;
    p.loop.probed(startedMs, find);
    if (p.loop.phase() == LoopPhase::Running) {
        BeginBoard(f, signature);
        return;
    }
    if (find == ProbeFind::WrongChip && before == LoopPhase::WaitChip) {
        ShowProductionResult(f,
                             wxS("芯片型号不符：读到ID ") + FromUtf8(signature) +
                                 wxS("，任务的芯片是") + FromUtf8(p.job->device) +
                                 wxS("。\n未操作此芯片，请取下。"),
                             ResultTone::Warning);
        PlaySignal(3);
    } else if (find == ProbeFind::NoProgrammer && before == LoopPhase::WaitChip) {
        ShowProductionResult(f, wxS("编程器未连接，请检查！"), ResultTone::Warning);
    } else if (p.loop.phase() == LoopPhase::WaitChip && before == LoopPhase::WaitRemoval) {
        ShowProductionResult(f, wxS("等待芯片…"), ResultTone::Plain);
    } else if (p.loop.phase() == LoopPhase::Stopped) {
        LockWindow(f, false);
        ShowProductionResult(f, wxS("量产已停止"), ResultTone::Plain);
    }
    ShowProductionState(f);
}

}  // namespace

bool ProductionActive(const USBASPFrm& f) {
    return f.Production && f.Production->loop.phase() != LoopPhase::Stopped;
}

bool StartProduction(USBASPFrm& f) {
    ProductionPage& p = Page(f);
    if (ProductionActive(f)) return false;
    if (f.ProgStatus != kIdleState || (f.Transfer && f.Transfer->running())) {
        ChipStatus(f, wxS("正在操作芯片，完成后才能开始量产"));
        return false;
    }
    if (!p.job || p.jobFile.empty()) {
        ChipErrorBox(f, wxS("请先打开或保存量产任务，再开始量产。"));
        return false;
    }
    wxString error;
    const std::optional<Job> shown = JobOfWindow(f, error);
    if (!shown) {
        ChipErrorBox(f, wxS("无法开始量产：") + error);
        return false;
    }
    // The loop runs the job file's job; what the window shows must be it.
    if (!(*shown == *p.job)) {
        ChipErrorBox(f, wxS("窗口中的设置与量产任务文件不同。\n请先保存任务（或重新打开它），"
                            "再开始量产。"));
        return false;
    }
    if (p.job->logFile.empty()) {
        ChipErrorBox(f, wxS("请先指定量产日志文件并保存任务：每块板子记一行日志。"));
        return false;
    }
    const LogWriteOutcome prepared = prepareProductionLog(p.job->logFile);
    if (!prepared.ok()) {
        wxString text = wxS("无法使用量产日志文件：\n") + FromUtf8(p.job->logFile);
        if (prepared.failedAt == LogWriteStep::ForeignHeader)
            text += wxS("\n它的第一行不是量产日志的列名，可能是别的文件。");
        else
            text += wxString::Format(wxS("\n（错误 %d）"), prepared.error);
        ChipErrorBox(f, text);
        return false;
    }
    p.loop.start(NowMs());
    LockWindow(f, true);
    ShowProductionResult(f, wxS("等待芯片…"), ResultTone::Plain);
    ShowProductionState(f);
    ChipStatus(f, wxS("量产进行中"));
    return true;
}

void StopProduction(USBASPFrm& f) {
    ProductionPage& p = Page(f);
    p.loop.requestStop();
    if (p.loop.phase() == LoopPhase::Stopped) {
        LockWindow(f, false);
        ShowProductionResult(f, wxS("量产已停止"), ResultTone::Plain);
        ChipStatus(f, wxS("量产已停止"));
    } else {
        ChipStatus(f, wxS("本块板子完成后停止量产"));
    }
    ShowProductionState(f);
}

void ProductionTick(USBASPFrm& f) {
    ProductionPage& p = Page(f);
    // A box of this tick's work runs a nested event loop with more ticks.
    if (p.ticking) return;
    p.ticking = true;
    if (p.board.active) {
        if (f.ProgStatus == kIdleState && !f.Sequencer.stepRunning) FinishBoard(f);
    } else if (p.loop.next(NowMs()) == LoopAction::Probe) {
        Probe(f);
    }
    p.ticking = false;
}

}  // namespace lorvane
