// The oracle's judgement of what the window claims: each success or
// completion text against the virtual chip as it is when the text appears.
#include <algorithm>
#include <set>

#include "chip/fuse_word.h"
#include "tests/gui_walk/walk_fixture.h"
#include "tests/gui_walk/walk_view.h"

namespace {

using lorvane::emu::ChipFamily;
using walk::Bytes;
using walk::Hex2;
using walk::Hex4;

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
    Reset,
};

const char* ClaimName(Claim c) {
    static const char* const names[] = {
        "same signature", "erase",       "fuse write",   "fuse read",
        "lock write",     "lock read",   "calibration",  "flash blank",
        "EEPROM blank",   "flash write", "EEPROM write", "flash verify",
        "EEPROM verify",  "flash read",  "EEPROM read",  "reset"};
    return names[static_cast<int>(c)];
}

// Texts that hold 成功 or 完成 without claiming success.
bool NoSuccessClaim(const std::string& t) {
    for (const char* part : {"未成功", "未完成", "完成后", "完成进度", "不成功"})
        if (t.find(part) != std::string::npos) return true;
    return t == "编程操作完成！";
}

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
        {"目标单片机复位完成", Claim::Reset},
    };
    return texts;
}

}  // namespace

void WalkTest::CheckClaims(const std::vector<std::string>& texts) {
    std::set<Claim> claims;
    for (const std::string& t : texts)
        for (const auto& [text, claim] : ClaimTexts())
            if (t == text) claims.insert(claim);
    for (Claim c : claims) {
        if (IsBroken()) return;
        if (noDevices_)
            return Broken(std::string("no device record is loaded, yet the window claims a ") +
                          ClaimName(c));
        long unjudged = 0;
        for (const auto& [kind, n] : unjudged_) unjudged += n;
        JudgeClaim(static_cast<int>(c));
        long after = 0;
        for (const auto& [kind, n] : unjudged_) after += n;
        if (after == unjudged) CountJudged(ClaimName(c));
    }
}

void WalkTest::CheckUnknownSuccess(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
        if (IsBroken()) return;
        if (t.find("成功") == std::string::npos && t.find("完成") == std::string::npos) continue;
        if (NoSuccessClaim(t)) continue;
        bool known = false;
        for (const auto& [text, claim] : ClaimTexts()) known = known || t == text;
        if (!known)
            Broken("a success worded as no claim the walk knows: \"" + t +
                   "\" (each success text must be one whose claim is judged)");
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
    const std::string name = ClaimName(claim);
    const auto unjudged = [&](const char* why) { CountUnjudged(name + ": " + why); };
    const bool s51 =
        spec.family == ChipFamily::S51 || (device != nullptr && device->family == ChipFamily::S51);
    switch (claim) {
        case Claim::Reset:
            return unjudged("not seen on the chip");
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
            if (s51)
                return Broken(std::string("a fuse ") +
                              (claim == Claim::FusesWritten ? "write" : "read") +
                              " reported success on " + (device ? device->name : spec.name) +
                              ", which has no fuse bytes");
            if (claim == Claim::FusesRead) fuseSet_ = true;
            return JudgeFuses(claim == Claim::FusesWritten);
        case Claim::LockWritten: {
            // The window judges "locks nothing" by the selected device's lock
            // bits; the chip on the cable holds what its own take.
            const uint8_t deviceMask = device ? device->lockMask : spec.lockMask;
            if (deviceMask != 0 && (frame->LockValue & deviceMask) == deviceMask)
                return Broken("a lock write reported success, but the lock byte " +
                              Hex2(frame->LockValue) + " locks nothing");
            const uint8_t mask = spec.lockMask;
            if (!avr) return unjudged("lock bits of an AT89S5x");
            // Lock bits only ever get programmed: the chip holds what it held
            // and what was written, no more and no less.
            const uint8_t want = static_cast<uint8_t>(tickBefore_.lock & frame->LockValue & mask);
            if ((chip.lock & mask) != want)
                Broken("a lock write reported success, but the chip's lock byte is " +
                       Hex2(chip.lock) + " where it held " + Hex2(tickBefore_.lock) +
                       " and the window wrote " + Hex2(frame->LockValue));
            return;
        }
        case Claim::LockRead:
            lockSet_ = true;
            if (!avr) return unjudged("lock bits of an AT89S5x");
            if (frame->LockValue != static_cast<uint8_t>(chip.lock | ~spec.lockMask))
                Broken("\"读锁定位成功!\" but the window holds " + Hex2(frame->LockValue) +
                       " and the chip " + Hex2(chip.lock));
            return;
        case Claim::Calibration: {
            if (!avr || chip.calibration.empty()) return unjudged("no calibration bytes");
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
            if (!readable) return unjudged("another chip on the cable");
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
        case Claim::FlashVerified:
        case Claim::EepromVerified: {
            const auto which = claim == Claim::FlashWritten || claim == Claim::FlashVerified
                                   ? USBASPFrm::FLASH
                                   : USBASPFrm::EEPROM;
            // Sending nothing is not a write, reading nothing not a verify.
            if (NothingLoaded(which))
                return Broken("\"" + name + "\" reported done, but no " +
                              (which == USBASPFrm::FLASH ? "flash" : "EEPROM") + " file is loaded");
            if (!rightChip) return unjudged("another chip on the cable");
            if (claim == Claim::FlashWritten || claim == Claim::EepromWritten)
                return JudgeWrite(which);
            return JudgeVerify(which);
        }
        case Claim::FlashRead:
        case Claim::EepromRead:
            if (!readable) {
                unjudged("another chip on the cable");
                memory_[claim == Claim::FlashRead ? 0 : 1].lastRead.reset();
                memory_[claim == Claim::FlashRead ? 0 : 1].readUnknown = true;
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

void WalkTest::AddBoardSerial(USBASPFrm::FlashEEPROM which, Bytes& image,
                              std::vector<std::pair<uint32_t, uint32_t>>& ranges) const {
    const auto serial = BoardSerial(which);
    if (!serial) return;
    const uint32_t at = serial->first;
    const uint32_t end = std::min<uint32_t>(at + static_cast<uint32_t>(serial->second.size()),
                                            static_cast<uint32_t>(image.size()));
    for (uint32_t a = at; a < end; ++a) image[a] = serial->second[a - at];
    ranges.push_back({at, end});
}

// The image the window should hold for `which`: the loaded file's, or blank.
void WalkTest::JudgeWrite(USBASPFrm::FlashEEPROM which) {
    const Memory& m = memory_[which];
    const walk::ChipSpec& spec = CableSpec();
    const walk::ChipState chip = ChipNow();
    const std::string kind =
        std::string(which == USBASPFrm::FLASH ? "flash" : "EEPROM") + " write: ";
    if (!m.beforeWrite) return CountUnjudged(kind + "no chip state from the write's start");
    Bytes image = walk::ImageOf(m.loaded, MemorySize(which));
    const uint32_t extent = m.loaded ? m.loaded->extent : 0;
    std::vector<std::pair<uint32_t, uint32_t>> ranges = {{0, extent}};
    AddBoardSerial(which, image, ranges);
    const walk::ChipState& before = *m.beforeWrite;
    const Bytes& was = which == USBASPFrm::FLASH ? before.flash : before.eeprom;
    const Bytes& now = which == USBASPFrm::FLASH ? chip.flash : chip.eeprom;
    // A write can only clear flash bits and does nothing to a locked chip:
    // over such memory the claim is left unjudged.
    if (walk::WriteLocked(spec, before.lock)) return CountUnjudged(kind + "a write-locked chip");
    if (which == USBASPFrm::FLASH)
        for (const auto& [from, to] : ranges)
            for (uint32_t a = from; a < to; ++a)
                if ((was[a] & image[a]) != image[a])
                    return CountUnjudged(kind + "flash bits a write cannot set");
    for (const auto& [from, to] : ranges)
        for (uint32_t a = from; a < to; ++a)
            if (now[a] != image[a])
                return Broken(std::string(which == USBASPFrm::FLASH ? "flash" : "EEPROM") +
                              " write reported done, but the chip holds " + Hex2(now[a]) + " at " +
                              Hex4(a) + " where " +
                              (m.loaded ? m.loaded->name : "the blank image") + " has " +
                              Hex2(image[a]));
}

void WalkTest::JudgeVerify(USBASPFrm::FlashEEPROM which) {
    const Memory& m = memory_[which];
    const walk::ChipSpec& spec = CableSpec();
    const walk::ChipState chip = ChipNow();
    Bytes image = walk::ImageOf(m.loaded, MemorySize(which));
    const uint32_t extent = m.loaded ? m.loaded->extent : 0;
    std::vector<std::pair<uint32_t, uint32_t>> ranges = {{0, extent}};
    AddBoardSerial(which, image, ranges);
    const Bytes visible = which == USBASPFrm::FLASH ? walk::VisibleFlash(spec, chip)
                                                    : walk::VisibleEeprom(spec, chip);
    for (const auto& [from, to] : ranges)
        for (uint32_t a = from; a < to; ++a)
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
    memory_[which].readUnknown = false;
    wxGrid* grid = which == USBASPFrm::FLASH ? frame->WxGridFlash : frame->WxGridEEPROM;
    const long at = walk::FirstDifference(walk::ViewBytes(grid), expected);
    if (at >= 0)
        Broken(std::string(which == USBASPFrm::FLASH ? "\"读Flash完成\"" : "\"读EEPROM完成\"") +
               " but the view differs from the chip at " + Hex4(static_cast<uint32_t>(at)));
}
