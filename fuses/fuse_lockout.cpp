#include "fuses/fuse_lockout.h"

#include "chip/fuse_word.h"
#include "devices/hex_text.h"
#include "fuses/fuse_field.h"

namespace lorvane {

namespace {

// The bit a name stands for, when its value `one` cuts ISP off.
std::optional<LockoutBit> lockoutOf(const std::string& name, bool one) {
    if (name == "RSTDISBL" && !one) return LockoutBit::kResetDisabled;
    if (name == "DWEN" && !one) return LockoutBit::kDebugWire;
    if (name == "SPIEN" && one) return LockoutBit::kSerialProgramOff;
    return std::nullopt;
}

const FuseOption* optionOfBits(const FuseField& field, uint8_t byte, uint8_t mask) {
    const std::string bits = fieldValueText(byte, mask);
    for (const FuseOption& option : field.options) {
        if (option.value == bits) return &option;
    }
    return nullptr;
}

bool runsOutside(const FuseOption* option) {
    return option != nullptr && option->externalClock;
}

}  // namespace

FuseWriteRisk fuseWriteRisk(const std::array<std::string, 3>& bitNames, uint32_t enableMask,
                            uint32_t newWord, uint32_t currentWord,
                            const std::vector<FuseField>& fields) {
    FuseWriteRisk risk;
    for (uint8_t which = 0; which < 3; ++which) {
        if (!fuseBytePresent(enableMask, which)) continue;
        const uint8_t byte = fuseByteOf(newWord, which);
        const std::vector<std::string> names = splitBarList(bitNames[which], 8);
        for (int k = 0; k < 8; ++k) {
            const bool one = (byte >> (7 - k)) & 1;
            if (auto bit = lockoutOf(names[k], one)) risk.bits.push_back(*bit);
        }
    }
    for (const FuseField& field : fields) {
        if (field.name != kCkselField) continue;
        const FuseByte which = fuseByteNamed(field.fuse);
        const uint8_t mask = fieldMask(field.mask);
        if (which == FuseByte::kUnknown || which == FuseByte::kLock || !maskInFormat(mask))
            continue;
        const uint8_t index = static_cast<uint8_t>(which);
        if (!fuseBytePresent(enableMask, index)) continue;
        const FuseOption* next = optionOfBits(field, fuseByteOf(newWord, index), mask);
        const FuseOption* now = optionOfBits(field, fuseByteOf(currentWord, index), mask);
        if (runsOutside(next) && !runsOutside(now)) risk.externalClock = next->tips;
    }
    return risk;
}

}  // namespace lorvane
