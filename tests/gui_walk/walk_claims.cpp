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

}  // namespace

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
void WalkTest::JudgeWrite(USBASPFrm::FlashEEPROM which) {
    const Memory& m = memory_[which];
    const walk::ChipSpec& spec = CableSpec();
    const walk::ChipState chip = ChipNow();
    if (!m.beforeWrite) return void(++unjudged_);
    const Bytes image = walk::ImageOf(m.loaded, MemorySize(which));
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
    const Bytes image = walk::ImageOf(m.loaded, MemorySize(which));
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
    const long at = walk::FirstDifference(walk::ViewBytes(grid), expected);
    if (at >= 0)
        Broken(std::string(which == USBASPFrm::FLASH ? "\"读Flash完成\"" : "\"读EEPROM完成\"") +
               " but the view differs from the chip at " + Hex4(static_cast<uint32_t>(at)));
}
