// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Clock-source options only: the chip then runs from an oscillator of
    // its own (calibrated RC, 128 kHz or watchdog oscillator, the PLL fed by
    // the RC), so it keeps answering the programmer without parts outside.
    bool internalClock = false;
    // Internal clock-source options whose caption names a frequency: it, in
    // kHz (0 when the caption names none).
    unsigned clockKHz = 0;
    // Options of a clock bit above CKSEL (PLLCK) that pick their own source:
    // the CKSEL value that source goes with.
    std::string withCksel = {};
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

// Whether a clock-source caption of an ATDF file ("Int. RC Osc. 8 MHz",
// "WD. Osc. 128 kHz", "Ext. Crystal Osc. 8.0-    MHz", ...) names an
// oscillator inside the chip. Anything else, a caption this does not know
// included, counts as a source outside.
bool internalClockSource(const std::string& source);
// The frequency a clock-source caption names, in kHz ("Int. RC Osc. 9.6
// MHz" 9600, "Int. 128kHz RC Osc." 128); 0 when it names none.
unsigned clockCaptionKHz(const std::string& source);

// Binary digits of `value`, `width` of them, most significant first.
std::string binary(unsigned value, int width);

// All fields of the chip, in tree order: low, high, extended fuse, lock bits;
// within a byte from the top bit down, the clock source before its start-up
// times. Fails (with a reason) on a field the format cannot carry.
bool buildFields(const AtdfChip& chip, std::vector<Field>& fields, std::string& error);

// Bit names of one fuse register, bit 7 first, "NA" for a missing bit.
std::string bitNames(const AtdfRegister* reg);

}  // namespace devicedb
