// Turns the fuse and lock fields of an ATDF chip into the fields of the
// guided tree: runs of at most four adjacent bits, every value listed
// (reserved ones as "保留"), start-up time tables per group of clock sources.
#pragma once

#include "atdf.h"

#include <string>
#include <vector>

namespace devicedb {

struct Option {
    std::string value;  // binary digits, as many as the field is wide
    std::string tips;
    bool reserved = false;
    bool english = false;  // the phrase table did not cover the caption
    // Clock-source options only: the chip then runs from a crystal, resonator,
    // RC network or clock fed to its pins and stops without one.
    bool externalClock = false;
};

struct Field {
    std::string name;
    std::string fuse;  // FUSEL, FUSEH, FUSEEXT or FUSELOCK
    unsigned mask = 0;
    std::string defaultValue;
    bool enabled = true;
    std::string ckselGroup;  // SUT tables only: the CKSEL values they apply to
    std::vector<Option> options;
};

// Whether a clock-source caption of an ATDF file ("Ext. Crystal Osc.
// 8.0-    MHz", "Int. RC Osc. 8 MHz", ...) names a source outside the chip.
bool externalClockSource(const std::string& source);

// Binary digits of `value`, `width` of them, most significant first.
std::string binary(unsigned value, int width);

// All fields of the chip, in tree order: low, high, extended fuse, lock bits;
// within a byte from the top bit down, the clock source before its start-up
// times. Fails (with a reason) on a field the format cannot carry.
bool buildFields(const AtdfChip& chip, std::vector<Field>& fields, std::string& error);

// Bit names of one fuse register, bit 7 first, "NA" for a missing bit.
std::string bitNames(const AtdfRegister* reg);

}  // namespace devicedb
