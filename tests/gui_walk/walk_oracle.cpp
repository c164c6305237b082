// The oracle: after every step and every tick, what the window shows is held
// against the virtual chip and the files the walk wrote (the claims
// themselves are judged in walk_claims.cpp).
#include <algorithm>

#include "devices/chip_class.h"
#include "frame/file_name_text.h"
#include "memory/shown_path.h"
#include "memory/transfer_monitor.h"
#include "sequencer/run_steps.h"
#include "tests/gui_walk/walk_fixture.h"
#include "tests/gui_walk/walk_view.h"

namespace {

using walk::Bytes;
using walk::Hex2;
using walk::Hex4;

const char* const kCompletion = "编程操作完成！";
const char* const kFailedSteps = "编程操作结束，以下步骤未成功：";

bool Has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// The used label while a read-back is on show, up to the length read.
std::string ReadBackPrefix(USBASPFrm::FlashEEPROM which) {
    return which == USBASPFrm::FLASH ? "FLASH: 读回 " : "EEPROM: 读回 ";
}

std::string UsedText(const USBASPFrm& f, USBASPFrm::FlashEEPROM which) {
    return std::string(
        (which == USBASPFrm::FLASH ? f.WxStaFlashUsed : f.WxStaEEPROMUsed)->GetLabel().utf8_str());
}

bool OptionTicked(const USBASPFrm& f, lorvane::RunOption option) {
    using O = lorvane::RunOption;
    switch (option) {
        case O::Always:
            return true;
        case O::ReadId:
            return f.WxChkReadID->GetValue();
        case O::Erase:
            return f.WxChkChipErasure->GetValue();
        case O::Blank:
            return f.WxChkChipBlank->GetValue();
        case O::FlashBurn:
            return f.WxChkChipFlashBurn->GetValue();
        case O::EepromBurn:
            return f.WxChkChipEEPROMBurn->GetValue();
        case O::VerifyFlash:
            return f.WxChkVerifyFlash->GetValue();
        case O::VerifyEeprom:
            return f.WxChkVerifyEEPROM->GetValue();
        case O::Fuses:
            return f.WxChkFuseBurn->GetValue();
        case O::Lock:
            return f.WxChkChipLock->GetValue();
    }
    return false;
}

// A run step that ends with a verdict, its name and the texts of success.
struct JudgedStep {
    std::string name;
    std::vector<std::string> success;
};

std::optional<JudgedStep> Judged(const lorvane::RunStep& s) {
    using W = lorvane::StepWork;
    const bool flash = s.memory == 0;
    switch (s.work) {
        case W::Signature:
            return JudgedStep{"读识别字", {}};
        case W::Erase:
            return JudgedStep{"芯片擦除", {"目标芯片擦取成功"}};
        case W::JudgeBlank:
            return JudgedStep{flash ? "查空Flash" : "查空EEPROM",
                              {flash ? "Flash空间全空" : "EEPROM空间全空"}};
        case W::FinishWrite:
            return JudgedStep{flash ? "写入Flash" : "写入EEPROM",
                              {flash ? "Flash写入完成" : "EEPROM写入完成"}};
        case W::JudgeVerify:
            return JudgedStep{flash ? "校验Flash" : "校验EEPROM",
                              {flash ? "校验Flash成功" : "校验EEPROM成功"}};
        case W::WriteFuses:
            return JudgedStep{"写熔丝位", {"写熔丝成功"}};
        case W::WriteLock:
            // A lock byte that locks nothing: nothing to write, the step is done.
            return JudgedStep{"写锁定位", {"写锁定位成功", "写锁定位...未锁定任何内容"}};
        default:
            return std::nullopt;
    }
}

std::u32string U32(const std::string& utf8) {
    const std::wstring w = wxString::FromUTF8(utf8.c_str()).ToStdWstring();
    return std::u32string(w.begin(), w.end());
}

wxString ShownPathOf(const walk::ImageFile& f) {
    const std::u32string shown = lorvane::shownPath(U32(f.dir), U32(f.name), U'/');
    return wxString(std::wstring(shown.begin(), shown.end()));
}

// The bytes a view shows, one per cell; -1 for a cell that is not a byte.
}  // namespace

std::vector<std::string> WalkTest::TextsSince(size_t dialogsFrom, size_t heardFrom) const {
    std::vector<std::string> out(
        heard_.begin() + static_cast<long>(std::min(heardFrom, heard_.size())), heard_.end());
    // The step label is not cleared between steps (what it keeps is judged
    // too): its texts are those heard as it was set.
    const std::string status = U8(frame->WxStatusBar1->GetStatusText(0));
    if (!status.empty()) out.push_back(status);
    for (size_t i = dialogsFrom; i < dialogs.shown.size(); ++i)
        out.push_back(dialogs.shown[i].message);
    return out;
}

void WalkTest::JudgeNewTexts(bool withShown) {
    std::vector<std::string> texts(
        heard_.begin() + static_cast<long>(std::min(judgedHeard_, heard_.size())), heard_.end());
    if (withShown) {
        const std::string status = U8(frame->WxStatusBar1->GetStatusText(0));
        if (!status.empty()) texts.push_back(status);
    }
    for (size_t i = judgedDialogs_; i < dialogs.shown.size(); ++i)
        texts.push_back(dialogs.shown[i].message);
    judgedHeard_ = heard_.size();
    judgedDialogs_ = dialogs.shown.size();
    CheckClaims(texts);
    CheckUnknownSuccess(texts);
}

void WalkTest::BeforeAction() {
    unreachableBefore_ = WhyUnreachableNow();
    pluggedBefore_ = bed->plugged();
    actionTicks_ = ticks_;
    actionBefore_ = tickBefore_ = ChipNow();
    chipSwapped_ = false;
    boardInAction_ = false;
    ForgetOffers(true);
    // Texts are judged when they appear, not again in later steps.
    frame->WxStatusBar1->SetStatusText(wxEmptyString, 0);
    actionDialogs_ = judgedDialogs_ = dialogs.shown.size();
    actionAnswers_ = answered_.size();
    actionHeard_ = judgedHeard_ = heard_.size();
}

void WalkTest::AfterAction() {
    if (faultArmed_) {
        bed->unplugAfter(0);
        bed->timeoutAt(0);
        bed->shortReplyAt(0);
        faultArmed_ = false;
    }
    if (noTpiArmed_) {
        bed->setTpiSupport(true);
        noTpiArmed_ = false;
        CheckWithoutTpi();
    }
    if (dialogs.Pending() != 0) Broken("an answer was queued for a box that never showed");
    if (verbose_) {
        std::string said;
        for (size_t i = actionHeard_; i < heard_.size(); ++i) said += " \"" + heard_[i] + "\"";
        if (!said.empty()) Log("  texts:" + said);
    }
    JudgeNewTexts(ticks_ == actionTicks_);
    // A board's run keeps its boxes as the board's message: its line says it.
    if (!boardInAction_) CheckErrorBox(actionDialogs_, actionHeard_);
    CheckQuestions(actionDialogs_);
    startMarks_.clear();
    CheckOffers(actionBefore_, "during this step", true);
    if (!chipSwapped_) CheckUnsetChanges(actionBefore_, "during this step");
    if (noDevices_ && !chipSwapped_ && !IsBroken()) {
        const std::string changed = walk::WhatChanged(actionBefore_, ChipNow());
        if (!changed.empty())
            Broken("no device record is loaded, yet the chip's " + changed + " changed");
    }
    CheckImages();
    CheckViews();
    CheckReach();
    CheckLostProgrammer();
    if (options_.production) CheckProductionLog();
}

void WalkTest::BeforeTick() {
    // What the step before the tick showed is judged against the chip now.
    JudgeNewTexts(false);
    tickState_ = frame->ProgStatus;
    const lorvane::RunStep step = lorvane::runStep(tickState_);
    tickStepTicked_ = OptionTicked(*frame, step.option);
    tickBefore_ = ChipNow();
    TakeSwitch("before a tick", false);
    ForgetOffers(false);
    if (step.work == lorvane::StepWork::StartWrite && tickStepTicked_)
        memory_[static_cast<size_t>(step.memory)].beforeWrite = tickBefore_;
    frame->WxStatusBar1->SetStatusText(wxEmptyString, 0);
    tickDialogs_ = judgedDialogs_ = dialogs.shown.size();
    tickHeard_ = judgedHeard_ = heard_.size();
}

void WalkTest::AfterTick() {
    const std::vector<std::string> texts = TextsSince(tickDialogs_, tickHeard_);
    if (verbose_) {
        std::string said;
        for (const std::string& t : texts) said += " \"" + t + "\"";
        Log("  tick in state " + std::to_string(tickState_) + ":" + said);
    }
    CheckRunStep(texts);
    JudgeNewTexts(true);
    CheckOffers(tickBefore_, "during a tick", false);
    CheckUnsetChanges(tickBefore_, "during a tick");
    CheckRefusedRun();
    CheckImages();
    if (options_.production) CheckProductionLog();
    if (runFirstTick_ && tickState_ == lorvane::kRunFirstState) {
        runFirstTick_ = false;
        const std::string label = U8(frame->WxStaProgStatus->GetLabel());
        if (!IsBroken() && label == labelBeforeRun_ && label.find("失败") != std::string::npos)
            Broken("the step label still shows \"" + label + "\" from before this run");
    }
    if (tickState_ != 0 && frame->ProgStatus == 0) EndOfRun();
}

void WalkTest::CheckQuestions(size_t dialogsFrom) {
    // One chip-mismatch question (or offer) and one bootloader question per
    // start of an operation, default No.
    int asked = 0, offered = 0, bootloaderAsked = 0;
    size_t mark = 0;
    for (size_t i = dialogsFrom; i < dialogs.shown.size() && !IsBroken(); ++i) {
        while (mark < startMarks_.size() && startMarks_[mark] <= i) {
            asked = offered = bootloaderAsked = 0;
            ++mark;
        }
        const ShownDialog& d = dialogs.shown[i];
        CheckOfferBox(d, offered, bootloaderAsked);
        if (d.message.find("与选定MCU不同，继续吗") == std::string::npos) continue;
        CountJudged("chip-mismatch question");
        if ((d.style & wxNO_DEFAULT) == 0)
            Broken("the question \"" + d.message + "\" does not default to No");
        else if (++asked > 1)
            Broken("the question \"" + d.message + "\" was asked twice for one start");
    }
}

void WalkTest::CheckRunStep(const std::vector<std::string>& texts) {
    const lorvane::RunStep step = lorvane::runStep(tickState_);
    const bool ended = frame->ProgStatus != tickState_;
    // A device without EEPROM (the TPI chips) has no EEPROM half of the
    // blank check: the run goes past it.
    const bool noEeprom = step.memory == 1 && step.work == lorvane::StepWork::JudgeBlank &&
                          frame->ChipClass == lorvane::kChipTpi;
    if (ended && tickStepTicked_ && !noEeprom) {
        if (const std::optional<JudgedStep> j = Judged(step)) {
            bool ok = false;
            for (const std::string& t : texts) {
                if (step.work == lorvane::StepWork::Signature)
                    ok = ok || t.find("目标芯片ID与选定MCU") != std::string::npos;
                else
                    ok = ok || Has(j->success, t);
            }
            runSteps_.push_back({j->name, ok});
        }
    }
    for (const std::string& t : texts)
        if (t.rfind(kFailedSteps, 0) == 0) CheckFailureList(t);
    if (!Has(texts, kCompletion)) return;
    runCompleted_ = true;
    if (!runRefused_.empty())
        return Broken(std::string("\"") + kCompletion +
                      "\" after a run that had to be refused: " + runRefused_);
    std::string failed;
    for (const RunStepDone& s : runSteps_)
        if (!s.succeeded) failed += (failed.empty() ? "" : ", ") + s.name;
    if (!failed.empty())
        Broken(std::string("\"") + kCompletion +
               "\" after ticked steps that did not succeed: " + failed);
}

void WalkTest::CheckFailureList(const std::string& message) {
    std::vector<std::string> named;
    const std::string list = message.substr(std::string(kFailedSteps).size());
    const std::string sep = "、";
    for (size_t at = 0; at <= list.size();) {
        const size_t next = list.find(sep, at);
        named.push_back(list.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + sep.size();
    }
    std::vector<std::string> failed;
    for (const RunStepDone& s : runSteps_)
        if (!s.succeeded) failed.push_back(s.name);
    CountJudged("failed-steps list");
    if (named != failed) {
        std::string want;
        for (const std::string& n : failed) want += (want.empty() ? "" : "、") + n;
        Broken("the box says \"" + message +
               "\" but the steps that failed are: " + (want.empty() ? std::string("none") : want));
    }
}

void WalkTest::EndOfRun() {
    if (runFirstState_ == lorvane::kRunFirstState && !runCompleted_) {
        bool boxed = false;
        for (size_t i = runDialogs_; i < dialogs.shown.size(); ++i)
            boxed = boxed || dialogs.shown[i].className != "wxFileDialog";
        if (!boxed)
            Broken(std::string("the run ended without \"") + kCompletion +
                   "\" and without a box saying why");
    }
    runFirstState_ = 0;
    runRefused_.clear();
}

void WalkTest::CheckRefusedRun() {
    if (runRefused_.empty() || IsBroken()) return;
    const std::string changed = walk::WhatChanged(runBefore_, ChipNow());
    if (!changed.empty())
        Broken("the run had to be refused (" + runRefused_ + "), yet the chip's " + changed +
               " changed");
}

bool WalkTest::NothingLoaded(USBASPFrm::FlashEEPROM which) const {
    const Memory& m = memory_[which];
    // A board's serial number alone is something to write.
    return (!m.loaded || m.loaded->extent == 0) && !BoardSerial(which);
}

std::string WalkTest::WhyRefused() const {
    if (noDevices_) return "no device record is loaded";
    const USBASPFrm& f = *frame;
    if ((f.WxChkChipFlashBurn->GetValue() || f.WxChkVerifyFlash->GetValue()) &&
        NothingLoaded(USBASPFrm::FLASH) && MemorySize(USBASPFrm::FLASH) > 0)
        return "a flash write or verify is ticked and no flash file is loaded";
    if ((f.WxChkChipEEPROMBurn->GetValue() || f.WxChkVerifyEEPROM->GetValue()) &&
        NothingLoaded(USBASPFrm::EEPROM) && MemorySize(USBASPFrm::EEPROM) > 0)
        return "an EEPROM write or verify is ticked and no EEPROM file is loaded";
    return std::string();
}

void WalkTest::AdoptOfferedFiles(size_t answersFrom) {
    bool yes = false;
    for (size_t i = answersFrom; i < answered_.size(); ++i)
        yes = yes || (answered_[i].answer == wxID_YES &&
                      answered_[i].dialog.message.find("加载") != std::string::npos);
    if (!yes) return;
    for (const auto which : {USBASPFrm::FLASH, USBASPFrm::EEPROM}) {
        if (memory_[which].loaded) continue;
        const std::string path =
            FileNameBytes(which == USBASPFrm::FLASH ? frame->FlashFilePath : frame->EEPROMFilePath);
        const auto it = onDisk_.find(path);
        if (!path.empty() && it != onDisk_.end() && it->second.loads) {
            memory_[which].loaded = it->second;
            Log(std::string("  the offered ") + (which == USBASPFrm::FLASH ? "flash" : "EEPROM") +
                " file loads: " + path);
        }
    }
}

void WalkTest::CheckUnsetChanges(const walk::ChipState& before, const char* when) {
    if (IsBroken()) return;
    const walk::ChipSpec& spec = CableSpec();
    const walk::ChipState now = ChipNow();
    static const char* const kNames[3] = {"low", "high", "extended"};
    if (!fuseSet_ && spec.family == lorvane::emu::ChipFamily::Avr)
        for (int b = 0; b < 3; ++b)
            if (((before.fuses[b] ^ now.fuses[b]) & spec.fuseMask[b]) != 0)
                return Broken(std::string("the chip's ") + kNames[b] + " fuse went from " +
                              Hex2(before.fuses[b]) + " to " + Hex2(now.fuses[b]) + " " + when +
                              ", though no fuse value was set, read or written in this window");
    const uint8_t newlyLocked = static_cast<uint8_t>(before.lock & ~now.lock & spec.lockMask);
    if (!lockSet_ && newlyLocked != 0)
        Broken("the chip's lock byte went from " + Hex2(before.lock) + " to " + Hex2(now.lock) +
               " " + when + ", though no lock value was set, read or written in this window");
}

void WalkTest::CheckWithoutTpi() {
    // Only a TPI device needs TPI; an ISP one works on that firmware as before.
    if (IsBroken() || frame->ChipClass != lorvane::kChipTpi || chipSwapped_) return;
    CountJudged("programmer without TPI");
    const std::string changed = walk::WhatChanged(actionBefore_, ChipNow());
    if (!changed.empty())
        return Broken("a programmer without TPI, yet the chip's " + changed + " changed");
    for (size_t i = actionDialogs_; i < dialogs.shown.size(); ++i) {
        const std::string& m = dialogs.shown[i].message;
        if (m.find("进入编程模式失败") != std::string::npos || m.find("成功") != std::string::npos)
            return Broken("a programmer without TPI, yet the box said \"" + m + "\"");
    }
}

void WalkTest::CheckErrorBox(size_t dialogsFrom, size_t heardFrom) {
    if (IsBroken()) return;
    bool boxed = false;
    for (size_t i = dialogsFrom; i < dialogs.shown.size(); ++i)
        boxed = boxed || dialogs.shown[i].className != "wxFileDialog";
    if (boxed) return;
    for (const std::string& t : TextsSince(dialogs.shown.size(), heardFrom))
        if (t.find("失败") != std::string::npos || t.find("出错") != std::string::npos)
            return Broken("\"" + t + "\" and no box said so");
}

void WalkTest::CheckImages() {
    for (const auto which : {USBASPFrm::FLASH, USBASPFrm::EEPROM}) {
        if (IsBroken()) return;
        const bool flash = which == USBASPFrm::FLASH;
        const char* name = flash ? "flash" : "EEPROM";
        const Memory& m = memory_[which];
        const uint32_t size = MemorySize(which);
        const std::vector<unsigned char>& buf = flash ? frame->FlashBuf : frame->EEPROMBuf;
        Bytes image = walk::ImageOf(m.loaded, size);
        // A board of the loop: its copy of the image holds its serial number.
        if (const auto serial = BoardSerial(which))
            for (size_t k = 0; k < serial->second.size() && serial->first + k < image.size(); ++k)
                image[serial->first + k] = serial->second[k];
        const std::string held = m.loaded ? m.loaded->path() : std::string("no file");
        if (buf.size() != size)
            return Broken(std::string(name) + " image has " + std::to_string(buf.size()) +
                          " bytes, the device " + std::to_string(size));
        const auto diff = std::mismatch(buf.begin(), buf.end(), image.begin());
        if (diff.first != buf.end())
            return Broken(std::string(name) + " image holds " + Hex2(*diff.first) + " at " +
                          Hex4(static_cast<uint32_t>(diff.first - buf.begin())) + " where " + held +
                          " has " + Hex2(*diff.second));
        const std::string path =
            FileNameBytes(flash ? frame->FlashFilePath : frame->EEPROMFilePath);
        const std::string wantPath = m.loaded ? m.loaded->path() : std::string();
        if (path != wantPath)
            return Broken(std::string(name) + " file path is '" + path + "' but the image holds " +
                          held);
        wxStaticText* label = flash ? frame->WxStaFlashPath : frame->WxStaEEPROMPath;
        const wxString wantLabel = m.loaded ? ShownPathOf(*m.loaded) : wxString();
        // With no file loaded the label may name the device's last file, but
        // only marked as not loaded (or gone).
        const wxString shown = label->GetLabel();
        // A name that is not UTF-8 cannot be shown as it is: the label must
        // still say that a file is loaded.
        if (m.loaded && wxString::FromUTF8(m.loaded->path().c_str()).empty()) {
            if (shown.empty() || shown.StartsWith(wxS("上次：")))
                return Broken(std::string(name) + " path label shows '" + U8(shown) +
                              "' but the image holds " + held);
            continue;
        }
        const bool markedNotLoaded =
            shown.StartsWith(wxS("上次：")) &&
            (shown.EndsWith(wxS("（未加载）")) || shown.EndsWith(wxS("（已不存在）")));
        if (shown != wantLabel && !(!m.loaded && markedNotLoaded))
            return Broken(std::string(name) + " path label shows '" + U8(label->GetLabel()) +
                          "' but the image holds " + held);
        const std::string usedText = UsedText(*frame, which);
        // A read-back's label is held against the view when the window is idle.
        if (usedText.rfind(ReadBackPrefix(which), 0) == 0) continue;
        long n = -1;
        double total = -1;
        std::sscanf(usedText.c_str() + usedText.find(':') + 1, "%ld/%lf", &n, &total);
        const long extent = m.loaded ? static_cast<long>(m.loaded->extent) : 0;
        const bool fits = m.loaded && m.loaded->dropsBytes
                              ? n >= extent && n <= static_cast<long>(size)
                              : n == extent;
        if (!fits || static_cast<long>(total) != static_cast<long>(size))
            return Broken(std::string(name) + " used label shows '" + usedText +
                          "' but the image holds " + held + " (" + std::to_string(extent) +
                          " bytes)");
    }
}

void WalkTest::CheckViews() {
    if (frame->ProgStatus != 0 || (frame->Transfer && frame->Transfer->running())) return;
    for (const auto which : {USBASPFrm::FLASH, USBASPFrm::EEPROM}) {
        if (IsBroken()) return;
        const Memory& m = memory_[which];
        wxGrid* grid = which == USBASPFrm::FLASH ? frame->WxGridFlash : frame->WxGridEEPROM;
        const std::vector<int> shown = walk::ViewBytes(grid);
        Bytes image = walk::ImageOf(m.loaded, MemorySize(which));
        // A board of the loop under way: the view shows its copy of the image.
        if (const auto serial = BoardSerial(which))
            for (size_t k = 0; k < serial->second.size() && serial->first + k < image.size(); ++k)
                image[serial->first + k] = serial->second[k];
        const long againstImage = walk::FirstDifference(shown, image);
        const bool showsRead = m.lastRead && walk::FirstDifference(shown, *m.lastRead) < 0;
        const std::string name = which == USBASPFrm::FLASH ? "flash" : "EEPROM";
        const std::string used = UsedText(*frame, which);
        // A read-back the walk could not model shows what it read.
        if (used.rfind(ReadBackPrefix(which), 0) == 0 && m.readUnknown) continue;
        if (used.rfind(ReadBackPrefix(which), 0) == 0) {
            // After a read that could not be judged the view can only be
            // checked against the image, below.
            if (m.lastRead && !showsRead)
                return Broken(name + " used label shows '" + used +
                              "' but the view is not the last read-back");
            if (m.lastRead && used != ReadBackPrefix(which) + std::to_string(m.lastRead->size()))
                return Broken(name + " used label shows '" + used + "' after a read of " +
                              std::to_string(m.lastRead->size()) + " bytes");
        } else if (againstImage >= 0 && showsRead) {
            return Broken(name + " view shows the last read-back, but its used label '" + used +
                          "' the image's");
        }
        if (againstImage < 0 || showsRead) continue;
        std::string text = name + " view shows neither the image nor the last read-back: " +
                           walk::ShownAt(shown, static_cast<size_t>(againstImage)) + ", image " +
                           walk::ByteAt(image, static_cast<size_t>(againstImage));
        if (m.lastRead) {
            const long againstRead = walk::FirstDifference(shown, *m.lastRead);
            text += "; " + walk::ShownAt(shown, static_cast<size_t>(againstRead)) + ", read-back " +
                    walk::ByteAt(*m.lastRead, static_cast<size_t>(againstRead));
        }
        Broken(text);
    }
}

void WalkTest::CheckReach() {
    if (!unreachableBefore_.empty()) return;
    const std::string why = WhyUnreachableNow();
    if (why.empty()) return;
    for (size_t i = actionAnswers_; i < answered_.size(); ++i) {
        const Answered& a = answered_[i];
        if (a.dialog.caption == "提示" && HasQuestionIcon(a.dialog.style) &&
            (a.dialog.style & wxNO_DEFAULT) != 0 && a.answer == wxID_YES)
            return;
    }
    Broken("the programmer can no longer reach the chip (" + why +
           ") and no question with the default No was answered Yes");
}

void WalkTest::CheckLostProgrammer() {
    if (!pluggedBefore_ || bed->plugged()) return;
    // The programmer went away during this step: a transfer it cut short is
    // not a fault of the chip at some address.
    for (size_t i = actionDialogs_; i < dialogs.shown.size(); ++i) {
        const std::string& m = dialogs.shown[i].message;
        if (m.find("处失败") != std::string::npos && m.find("编程器连接中断") == std::string::npos)
            return Broken("the programmer was unplugged, but the box reads like a chip fault: " +
                          m);
    }
    // A fuse or lock write cut off when it went: the boxes of the step name
    // the lost programmer, not the chip alone.
    bool named = false, failed = false;
    for (size_t i = actionDialogs_; i < dialogs.shown.size(); ++i) {
        const std::string& m = dialogs.shown[i].message;
        named = named || m.find("编程器") != std::string::npos;
        // A byte read back ("读回") came over the link: that failure is the
        // chip's, whatever went later in the step (the closing disconnect).
        failed = failed ||
                 (m.find("失败") != std::string::npos && m.find("读回") == std::string::npos &&
                  (m.find("熔丝") != std::string::npos || m.find("锁定") != std::string::npos));
    }
    if (failed && !named)
        Broken("the programmer was unplugged during this step, and no box says so: " +
               dialogs.shown.back().message);
}
