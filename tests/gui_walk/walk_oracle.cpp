// The oracle: after every step and every tick, what the window says is held
// against the virtual chip and the files the walk wrote.
#include <algorithm>
#include <cstdio>
#include <set>

#include "chip/fuse_word.h"
#include "memory/shown_path.h"
#include "memory/transfer_monitor.h"
#include "sequencer/run_steps.h"
#include "tests/gui_walk/walk_fixture.h"

namespace {

using lorvane::emu::ChipFamily;
using walk::Bytes;

enum class Claim {
    SameId,
    Erased,
    FusesWritten,
    FusesRead,
    LockWritten,
    LockRead,
    Calibration,
    FlashBlank,
    EepromBlank,
    FlashWritten,
    EepromWritten,
    FlashVerified,
    EepromVerified,
    FlashRead,
    EepromRead,
};

// The texts that claim something of the chip, as the window writes them in
// the status bar, the step label or a box.
const std::vector<std::pair<std::string, Claim>>& ClaimTexts() {
    static const std::vector<std::pair<std::string, Claim>> texts = {
        {"目标芯片ID与选定MCU相同!", Claim::SameId}, {"目标擦除芯片成功!", Claim::Erased},
        {"目标芯片擦取成功", Claim::Erased},         {"写熔丝位成功!", Claim::FusesWritten},
        {"写熔丝成功", Claim::FusesWritten},         {"读熔丝位成功!", Claim::FusesRead},
        {"写锁定位成功!", Claim::LockWritten},       {"写锁定位成功", Claim::LockWritten},
        {"读锁定位成功!", Claim::LockRead},          {"读时钟校准字成功!", Claim::Calibration},
        {"Flash空间全空", Claim::FlashBlank},        {"检查Flash空间...全空", Claim::FlashBlank},
        {"EEPROM空间全空", Claim::EepromBlank},      {"检查EEPROM空间...全空", Claim::EepromBlank},
        {"Flash写入完成", Claim::FlashWritten},      {"写入Flash...完成", Claim::FlashWritten},
        {"EEPROM写入完成", Claim::EepromWritten},    {"写入EEPROM...完成", Claim::EepromWritten},
        {"校验Flash成功", Claim::FlashVerified},     {"校验Flash...成功", Claim::FlashVerified},
        {"校验EEPROM成功", Claim::EepromVerified},   {"校验EEPROM...成功", Claim::EepromVerified},
        {"读Flash完成", Claim::FlashRead},           {"读Flash...完成", Claim::FlashRead},
        {"读EEPROM完成", Claim::EepromRead},         {"读EEPROM...完成", Claim::EepromRead},
    };
    return texts;
}

const char* const kCompletion = "编程操作完成！";

std::string Hex2(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "%02X", v & 0xFF);
    return s;
}

std::string Hex4(uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%04X", v);
    return s;
}

bool Has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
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
std::vector<int> ViewBytes(wxGrid* grid) {
    std::vector<int> out;
    wxGridTableBase* table = grid->GetTable();
    const int rows = table->GetNumberRows();
    out.reserve(static_cast<size_t>(rows) * 16);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 16; ++c) {
            const wxString text = table->GetValue(r, c);
            unsigned long v = 0;
            out.push_back(text.length() == 2 && text.ToULong(&v, 16) ? static_cast<int>(v) : -1);
        }
    }
    return out;
}

// The first address where `shown` differs from `bytes`, or -1.
long FirstDifference(const std::vector<int>& shown, const Bytes& bytes) {
    if (shown.size() != bytes.size()) return 0;
    for (size_t a = 0; a < shown.size(); ++a)
        if (shown[a] != bytes[a]) return static_cast<long>(a);
    return -1;
}

std::string ByteAt(const Bytes& bytes, size_t at) {
    return at < bytes.size() ? Hex2(bytes[at]) : std::string("nothing");
}

std::string ShownAt(const std::vector<int>& shown, size_t at) {
    const std::string cell = at >= shown.size() ? "nothing"
                             : shown[at] < 0    ? "--"
                                                : Hex2(shown[at]);
    return cell + " at " + Hex4(static_cast<uint32_t>(at));
}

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

void WalkTest::CheckClaims(const std::vector<std::string>& texts) {
    std::set<Claim> claims;
    for (const std::string& t : texts)
        for (const auto& [text, claim] : ClaimTexts())
            if (t == text) claims.insert(claim);
    for (Claim c : claims) {
        if (IsBroken()) return;
        JudgeClaim(static_cast<int>(c));
    }
}

void WalkTest::JudgeClaim(int claimIndex) {
    const Claim claim = static_cast<Claim>(claimIndex);
    const walk::ChipSpec& spec = CableSpec();
    const walk::ChipState chip = ChipNow();
    const walk::ChipSpec* device = SelectedSpec();
    const bool avr = spec.family == ChipFamily::Avr;
    // The right chip: its signature is the device's.
    const bool rightChip = device != nullptr && device->name == spec.name;
    // Reads of another AVR wrap round its smaller memory, as the chip does.
    const bool readable =
        rightChip || (device != nullptr && avr && device->family == ChipFamily::Avr);
    switch (claim) {
        case Claim::SameId:
            if (device == nullptr || chip.signature != device->signature)
                Broken("\"目标芯片ID与选定MCU相同!\" but the chip on the cable is " + spec.name +
                       " and the device " + U8(frame->DeviceName));
            return;
        case Claim::Erased: {
            const auto f = std::find_if(chip.flash.begin(), chip.flash.end(),
                                        [](uint8_t b) { return b != 0xFF; });
            if (f != chip.flash.end())
                return Broken("an erase reported success, but the chip's flash holds " + Hex2(*f) +
                              " at " + Hex4(static_cast<uint32_t>(f - chip.flash.begin())));
            const bool keepsEeprom = avr && walk::FuseProgrammed(spec.eesave, chip);
            if (!keepsEeprom && std::any_of(chip.eeprom.begin(), chip.eeprom.end(),
                                            [](uint8_t b) { return b != 0xFF; }))
                return Broken("an erase reported success, but the chip's EEPROM is not blank");
            if (static_cast<uint8_t>(chip.lock | ~spec.lockMask) != 0xFF)
                return Broken("an erase reported success, but the chip's lock byte is " +
                              Hex2(chip.lock));
            return;
        }
        case Claim::FusesWritten:
        case Claim::FusesRead:
            if (avr) JudgeFuses(claim == Claim::FusesWritten);
            return;
        case Claim::LockWritten:
            if (avr && (chip.lock & ~frame->LockValue & spec.lockMask) != 0)
                Broken("a lock write reported success, but the chip's lock byte is " +
                       Hex2(chip.lock) + " and the window holds " + Hex2(frame->LockValue));
            return;
        case Claim::LockRead:
            if (avr && frame->LockValue != static_cast<uint8_t>(chip.lock | ~spec.lockMask))
                Broken("\"读锁定位成功!\" but the window holds " + Hex2(frame->LockValue) +
                       " and the chip " + Hex2(chip.lock));
            return;
        case Claim::Calibration: {
            if (!avr || chip.calibration.empty()) return;
            wxTextCtrl* fields[4] = {frame->WxEdit_1M_Cali, frame->WxEdit_2M_Cali,
                                     frame->WxEdit_4M_Cali, frame->WxEdit_8M_Cali};
            for (size_t i = 0; i < 4; ++i) {
                const uint8_t want = chip.calibration[i & (chip.calibration.size() - 1)];
                if (U8(fields[i]->GetValue()) != Hex2(want))
                    return Broken("\"读时钟校准字成功!\" but field " + std::to_string(i) +
                                  " shows " + U8(fields[i]->GetValue()) + ", the chip holds " +
                                  Hex2(want));
            }
            return;
        }
        case Claim::FlashBlank:
        case Claim::EepromBlank: {
            if (!readable) return void(++unjudged_);
            const bool flash = claim == Claim::FlashBlank;
            const Bytes visible =
                flash ? walk::VisibleFlash(spec, chip) : walk::VisibleEeprom(spec, chip);
            const size_t n = std::min<size_t>(
                visible.size(), MemorySize(flash ? USBASPFrm::FLASH : USBASPFrm::EEPROM));
            for (size_t a = 0; a < n; ++a)
                if (visible[a] != 0xFF)
                    return Broken(std::string(flash ? "flash" : "EEPROM") +
                                  " reported blank, but the chip holds " + Hex2(visible[a]) +
                                  " at " + Hex4(static_cast<uint32_t>(a)));
            return;
        }
        case Claim::FlashWritten:
        case Claim::EepromWritten:
            if (!rightChip) return void(++unjudged_);
            return JudgeWrite(claim == Claim::FlashWritten ? USBASPFrm::FLASH : USBASPFrm::EEPROM);
        case Claim::FlashVerified:
        case Claim::EepromVerified:
            if (!rightChip) return void(++unjudged_);
            return JudgeVerify(claim == Claim::FlashVerified ? USBASPFrm::FLASH
                                                             : USBASPFrm::EEPROM);
        case Claim::FlashRead:
        case Claim::EepromRead:
            if (!readable) {
                ++unjudged_;
                memory_[claim == Claim::FlashRead ? 0 : 1].lastRead.reset();
                return;
            }
            return JudgeRead(claim == Claim::FlashRead ? USBASPFrm::FLASH : USBASPFrm::EEPROM);
    }
}

void WalkTest::JudgeFuses(bool written) {
    const walk::ChipSpec& spec = CableSpec();
    const walk::ChipState chip = ChipNow();
    static const char* const kNames[3] = {"low", "high", "extended"};
    for (uint8_t b = 0; b < 3; ++b) {
        if (spec.fuseMask[b] == 0 || !lorvane::fuseBytePresent(frame->FuseEnableMask, b)) continue;
        const uint8_t window = lorvane::fuseByteOf(frame->FuseValue, b);
        if (written) {
            // SPIEN cannot change over the cable; the chip keeps its own.
            uint8_t mask = spec.fuseMask[b];
            if (spec.spien.mask != 0 && spec.spien.byte == b) mask &= ~spec.spien.mask;
            if (((chip.fuses[b] ^ window) & mask) != 0)
                return Broken("a fuse write reported success, but the chip's " +
                              std::string(kNames[b]) + " fuse is " + Hex2(chip.fuses[b]) +
                              " and the window holds " + Hex2(window));
        } else {
            const uint8_t onChip = static_cast<uint8_t>(chip.fuses[b] | ~spec.fuseMask[b]);
            if (window != onChip)
                return Broken("\"读熔丝位成功!\" but the window holds " + Hex2(window) +
                              " as the " + kNames[b] + " fuse and the chip " + Hex2(onChip));
        }
    }
}

// The image the window should hold for `which`: the loaded file's, or blank.
static Bytes ModelImage(const std::optional<walk::ImageFile>& loaded, uint32_t size) {
    return loaded ? loaded->image : Bytes(size, 0xFF);
}

void WalkTest::JudgeWrite(USBASPFrm::FlashEEPROM which) {
    const Memory& m = memory_[which];
    const walk::ChipSpec& spec = CableSpec();
    const walk::ChipState chip = ChipNow();
    if (!m.beforeWrite) return void(++unjudged_);
    const Bytes image = ModelImage(m.loaded, MemorySize(which));
    const uint32_t extent = m.loaded ? m.loaded->extent : 0;
    const walk::ChipState& before = *m.beforeWrite;
    const Bytes& was = which == USBASPFrm::FLASH ? before.flash : before.eeprom;
    const Bytes& now = which == USBASPFrm::FLASH ? chip.flash : chip.eeprom;
    // A write can only clear flash bits and does nothing to a locked chip:
    // over such memory the claim is left unjudged.
    if (walk::WriteLocked(spec, before.lock)) return void(++unjudged_);
    if (which == USBASPFrm::FLASH)
        for (uint32_t a = 0; a < extent; ++a)
            if ((was[a] & image[a]) != image[a]) return void(++unjudged_);
    for (uint32_t a = 0; a < extent; ++a)
        if (now[a] != image[a])
            return Broken(std::string(which == USBASPFrm::FLASH ? "flash" : "EEPROM") +
                          " write reported done, but the chip holds " + Hex2(now[a]) + " at " +
                          Hex4(a) + " where " + (m.loaded ? m.loaded->name : "the blank image") +
                          " has " + Hex2(image[a]));
}

void WalkTest::JudgeVerify(USBASPFrm::FlashEEPROM which) {
    const Memory& m = memory_[which];
    const walk::ChipSpec& spec = CableSpec();
    const walk::ChipState chip = ChipNow();
    const Bytes image = ModelImage(m.loaded, MemorySize(which));
    const uint32_t extent = m.loaded ? m.loaded->extent : 0;
    const Bytes visible = which == USBASPFrm::FLASH ? walk::VisibleFlash(spec, chip)
                                                    : walk::VisibleEeprom(spec, chip);
    for (uint32_t a = 0; a < extent; ++a)
        if (visible[a] != image[a])
            return Broken(std::string(which == USBASPFrm::FLASH ? "flash" : "EEPROM") +
                          " verify reported success, but the chip reads " + Hex2(visible[a]) +
                          " at " + Hex4(a) + " where " +
                          (m.loaded ? m.loaded->name : "the blank image") + " has " +
                          Hex2(image[a]));
}

void WalkTest::JudgeRead(USBASPFrm::FlashEEPROM which) {
    const walk::ChipSpec& spec = CableSpec();
    const walk::ChipState chip = ChipNow();
    const Bytes visible = which == USBASPFrm::FLASH ? walk::VisibleFlash(spec, chip)
                                                    : walk::VisibleEeprom(spec, chip);
    Bytes expected(MemorySize(which), 0xFF);
    for (size_t a = 0; a < expected.size() && !visible.empty(); ++a)
        expected[a] = visible[a % visible.size()];
    memory_[which].lastRead = expected;
    wxGrid* grid = which == USBASPFrm::FLASH ? frame->WxGridFlash : frame->WxGridEEPROM;
    const long at = FirstDifference(ViewBytes(grid), expected);
    if (at >= 0)
        Broken(std::string(which == USBASPFrm::FLASH ? "\"读Flash完成\"" : "\"读EEPROM完成\"") +
               " but the view differs from the chip at " + Hex4(static_cast<uint32_t>(at)));
}

void WalkTest::CheckImages() {
    for (const auto which : {USBASPFrm::FLASH, USBASPFrm::EEPROM}) {
        if (IsBroken()) return;
        const bool flash = which == USBASPFrm::FLASH;
        const char* name = flash ? "flash" : "EEPROM";
        const Memory& m = memory_[which];
        const uint32_t size = MemorySize(which);
        const std::vector<unsigned char>& buf = flash ? frame->FlashBuf : frame->EEPROMBuf;
        const Bytes image = ModelImage(m.loaded, size);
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
        if (label->GetLabel() != wantLabel)
            return Broken(std::string(name) + " path label shows '" + U8(label->GetLabel()) +
                          "' but the image holds " + held);
        wxStaticText* used = flash ? frame->WxStaFlashUsed : frame->WxStaEEPROMUsed;
        long n = -1;
        double total = -1;
        const std::string usedText = U8(used->GetLabel());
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
        const std::vector<int> shown = ViewBytes(grid);
        const Bytes image = ModelImage(m.loaded, MemorySize(which));
        const long againstImage = FirstDifference(shown, image);
        if (againstImage < 0) continue;
        if (m.lastRead && FirstDifference(shown, *m.lastRead) < 0) continue;
        std::string text = std::string(which == USBASPFrm::FLASH ? "flash" : "EEPROM") +
                           " view shows neither the image nor the last read-back: " +
                           ShownAt(shown, static_cast<size_t>(againstImage)) + ", image " +
                           ByteAt(image, static_cast<size_t>(againstImage));
        if (m.lastRead) {
            const long againstRead = FirstDifference(shown, *m.lastRead);
            text += "; " + ShownAt(shown, static_cast<size_t>(againstRead)) + ", read-back " +
                    ByteAt(*m.lastRead, static_cast<size_t>(againstRead));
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
