// SPDX-License-Identifier: GPL-3.0-or-later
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

// A field that takes part in the clock choice, with the byte it lives in.
struct ClockField {
    const FuseField* field = nullptr;
    uint8_t which = 0;  // 0 low, 1 high, 2 extended
    uint8_t mask = 0;

    std::string bits(uint32_t word) const { return fieldValueText(fuseByteOf(word, which), mask); }
    const FuseOption* option(uint32_t word) const {
        const std::string text = bits(word);
        for (const FuseOption& o : field->options) {
            if (o.value == text) return &o;
        }
        return nullptr;
    }
};

// A field the write sends and the format can hold.
std::optional<ClockField> writtenField(const FuseField& field, uint32_t enableMask) {
    const FuseByte which = fuseByteNamed(field.fuse);
    const uint8_t mask = fieldMask(field.mask);
    if (which == FuseByte::kUnknown || which == FuseByte::kLock || !maskInFormat(mask))
        return std::nullopt;
    const auto index = static_cast<uint8_t>(which);
    if (!fuseBytePresent(enableMask, index)) return std::nullopt;
    return ClockField{&field, index, mask};
}

bool picksOwnSource(const FuseField& field) {
    for (const FuseOption& o : field.options) {
        if (!o.withCksel.empty()) return true;
    }
    return false;
}

// Whether a comma-separated list holds `value` as one of its items.
bool listed(const std::string& list, const std::string& value) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = list.find(',', start);
        // the length runs to the end of the text when there is no comma left
        if (list.compare(start, end - start, value) == 0) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// What some fuse bytes select as the clock.
struct ClockChoice {
    std::string bits;  // every clock bit, to tell a change
    bool internal = false;
    const FuseOption* named = nullptr;  // the option naming the source
    uint32_t slowHz = 0;                // an internal clock too slow to reach
};

class ClockFields {
public:
    ClockFields(const std::vector<FuseField>& fields, uint32_t enableMask) {
        for (const FuseField& field : fields) {
            if (field.name == kCkselField) {
                cksel_ = writtenField(field, enableMask);
            } else if (field.name == "CKDIV8") {
                div8_ = writtenField(field, enableMask);
            } else if (picksOwnSource(field)) {
                if (auto f = writtenField(field, enableMask)) above_.push_back(*f);
            }
        }
    }
    bool judged() const { return cksel_.has_value(); }

    ClockChoice choice(uint32_t word) const {
        ClockChoice c;
        const std::string ckselBits = cksel_->bits(word);
        const FuseOption* own = nullptr;
        bool unnamed = false;
        for (const ClockField& f : above_) {
            c.bits += f.field->name + "=" + f.bits(word) + ", ";
            const FuseOption* o = f.option(word);
            if (o == nullptr) unnamed = true;
            if (o != nullptr && !o->withCksel.empty()) own = o;
        }
        c.bits += std::string(kCkselField) + "=" + ckselBits;
        if (unnamed) return c;
        if (own != nullptr) {
            // the source of a bit above CKSEL exists with its CKSEL values only
            if (!listed(own->withCksel, ckselBits)) return c;
            c.named = own;
        } else {
            c.named = cksel_->option(word);
        }
        if (c.named != nullptr && c.named->tips == kReservedOption) c.named = nullptr;
        c.internal = c.named != nullptr && c.named->internalClock;
        if (c.internal && c.named->clockKHz != 0) {
            const bool divided = div8_ && div8_->bits(word) == "0";
            const uint32_t hz = c.named->clockKHz * 1000u / (divided ? 8u : 1u);
            if (hz < kSlowestReachableHz) c.slowHz = hz;
        }
        return c;
    }

private:
    std::optional<ClockField> cksel_;
    std::optional<ClockField> div8_;
    std::vector<ClockField> above_;
};

}  // namespace

FuseWriteRisk fuseWriteRisk(const std::array<std::string, 3>& bitNames, uint32_t enableMask,
                            uint32_t newWord, const std::optional<uint32_t>& chipWord,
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
    const ClockFields clock(fields, enableMask);
    if (!clock.judged()) return risk;
    const ClockChoice next = clock.choice(newWord);
    std::optional<ClockChoice> now;
    if (chipWord) now = clock.choice(*chipWord);
    if (next.internal && next.slowHz == 0) return risk;
    if (now && now->bits == next.bits && (now->slowHz == 0) == (next.slowHz == 0)) return risk;
    risk.clock = ClockRisk{next.named != nullptr ? next.named->tips : std::string(), next.bits,
                           now && now->internal, next.slowHz};
    return risk;
}

}  // namespace lorvane
