// The oracle: after every step and every tick, what the window shows is held
// against the virtual chip and the files the walk wrote (the claims
// themselves are judged in walk_claims.cpp).
#include <algorithm>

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
            return JudgedStep{"读ID", {}};
        case W::Erase:
            return JudgedStep{"擦除", {"目标芯片擦取成功"}};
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
            return JudgedStep{"写熔丝", {"写熔丝成功"}};
        case W::WriteLock:
            return JudgedStep{"写锁定位", {"写锁定位成功"}};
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

std::vector<std::string> WalkTest::TextsSince(size_t from) const {
    std::vector<std::string> out;
    const std::string status = U8(frame->WxStatusBar1->GetStatusText(0));
    const std::string label = U8(frame->WxStaProgStatus->GetLabel());
    if (!status.empty()) out.push_back(status);
    if (!label.empty()) out.push_back(label);
    for (size_t i = from; i < dialogs.shown.size(); ++i) out.push_back(dialogs.shown[i].message);
    return out;
}

void WalkTest::BeforeAction() {
    unreachableBefore_ = WhyUnreachableNow();
    pluggedBefore_ = bed->plugged();
    actionDialogs_ = dialogs.shown.size();
    actionAnswers_ = answered_.size();
    actionTicks_ = ticks_;
    // Texts are judged when they appear, not again in later steps.
    frame->WxStatusBar1->SetStatusText(wxEmptyString, 0);
    frame->WxStaProgStatus->SetLabel(wxEmptyString);
}

void WalkTest::AfterAction() {
    if (faultArmed_) {
        bed->unplugAfter(0);
        bed->timeoutAt(0);
        bed->shortReplyAt(0);
        faultArmed_ = false;
    }
    if (dialogs.Pending() != 0) Broken("an answer was queued for a box that never showed");
    if (ticks_ == actionTicks_) CheckClaims(TextsSince(actionDialogs_));
    CheckImages();
    CheckViews();
    CheckReach();
    CheckLostProgrammer();
}

void WalkTest::BeforeTick() {
    tickState_ = frame->ProgStatus;
    const lorvane::RunStep step = lorvane::runStep(tickState_);
    tickStepTicked_ = OptionTicked(*frame, step.option);
    if (step.work == lorvane::StepWork::StartWrite && tickStepTicked_)
        memory_[static_cast<size_t>(step.memory)].beforeWrite = ChipNow();
    frame->WxStatusBar1->SetStatusText(wxEmptyString, 0);
    frame->WxStaProgStatus->SetLabel(wxEmptyString);
    tickDialogs_ = dialogs.shown.size();
}

void WalkTest::AfterTick() {
    const std::vector<std::string> texts = TextsSince(tickDialogs_);
    CheckRunStep(texts);
    CheckClaims(texts);
    CheckImages();
}

void WalkTest::CheckRunStep(const std::vector<std::string>& texts) {
    const lorvane::RunStep step = lorvane::runStep(tickState_);
    const bool ended = frame->ProgStatus != tickState_;
    if (ended && tickStepTicked_) {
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
    if (!Has(texts, kCompletion)) return;
    std::string failed;
    for (const RunStepDone& s : runSteps_)
        if (!s.succeeded) failed += (failed.empty() ? "" : ", ") + s.name;
    if (!failed.empty())
        Broken(std::string("\"") + kCompletion +
               "\" after ticked steps that did not succeed: " + failed);
}

void WalkTest::CheckImages() {
    for (const auto which : {USBASPFrm::FLASH, USBASPFrm::EEPROM}) {
        if (IsBroken()) return;
        const bool flash = which == USBASPFrm::FLASH;
        const char* name = flash ? "flash" : "EEPROM";
        const Memory& m = memory_[which];
        const uint32_t size = MemorySize(which);
        const std::vector<unsigned char>& buf = flash ? frame->FlashBuf : frame->EEPROMBuf;
        const Bytes image = walk::ImageOf(m.loaded, size);
        const std::string held = m.loaded ? m.loaded->path() : std::string("no file");
        if (buf.size() != size)
            return Broken(std::string(name) + " image has " + std::to_string(buf.size()) +
                          " bytes, the device " + std::to_string(size));
        const auto diff = std::mismatch(buf.begin(), buf.end(), image.begin());
        if (diff.first != buf.end())
            return Broken(std::string(name) + " image holds " + Hex2(*diff.first) + " at " +
                          Hex4(static_cast<uint32_t>(diff.first - buf.begin())) + " where " + held +
                          " has " + Hex2(*diff.second));
        const std::string path = U8(flash ? frame->FlashFilePath : frame->EEPROMFilePath);
        const std::string wantPath = m.loaded ? m.loaded->path() : std::string();
        if (path != wantPath)
            return Broken(std::string(name) + " file path is '" + path + "' but the image holds " +
                          held);
        wxStaticText* label = flash ? frame->WxStaFlashPath : frame->WxStaEEPROMPath;
        const wxString wantLabel = m.loaded ? ShownPathOf(*m.loaded) : wxString();
        // With no file loaded the label may name the device's last file, but
        // only marked as not loaded (or gone).
        const wxString shown = label->GetLabel();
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
        const Bytes image = walk::ImageOf(m.loaded, MemorySize(which));
        const long againstImage = walk::FirstDifference(shown, image);
        const bool showsRead = m.lastRead && walk::FirstDifference(shown, *m.lastRead) < 0;
        const std::string name = which == USBASPFrm::FLASH ? "flash" : "EEPROM";
        const std::string used = UsedText(*frame, which);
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
}
