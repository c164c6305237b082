// SPDX-License-Identifier: GPL-3.0-or-later
// The guided tree's content: the fuse fields of a device as device.xml
// describes them, the tree a device load builds, the marks and start-up time
// texts that follow the bytes, and the option a choice refers to. Every
// operation works on fields read from the file just before.
#pragma once

#include "devices/device_file.h"
#include "fuses/fuse_bytes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TiXmlElement;

namespace lorvane {

struct FuseOption {
    std::string value;  // binary digits, most significant first
    std::string tips;   // the option's text in the tree
    // A clock source inside the chip (attribute InternalClock="TRUE" of the
    // clock-source options): calibrated RC, 128 kHz or watchdog oscillator,
    // the PLL fed by the RC.
    bool internalClock = false;
    // Attribute CKSEL of an option of a clock bit above CKSEL (PLLCK): it
    // picks a source of its own, which works with these CKSEL values only.
    // Empty: the option leaves the choice to CKSEL.
    std::string withCksel = {};
    // Attribute ClockKHz of an internal clock-source option: the oscillator's
    // frequency before CKDIV8 divides it; 0 when not given.
    unsigned clockKHz = 0;
};

// A <FUSE> element; absent attributes read as empty texts.
struct FuseField {
    std::string name;
    std::string fuse;
    std::string mask;
    std::string defaultValue;
    std::string enable;
    std::string cksel;  // SUT tables only: the CKSEL values they serve
    std::vector<FuseOption> options;
};

// The two fields the tree couples: the start-up time options depend on the
// clock-source bits.
inline const char* const kCkselField = "CKSEL";
inline const char* const kSutField = "SUT";

// The <FUSE> children of an <IC> in document order; one without a name is
// skipped, as is a <VALUE> without a value.
std::vector<FuseField> fuseFieldsOf(const TiXmlElement& ic);

// The lock bits the fields name: the masks of the fields of the lock byte
// together; 0 when no field is in the lock byte.
uint8_t lockBitsOf(const std::vector<FuseField>& fields);

// The fields of every <IC> called `device`, in document order.
DeviceFileStatus readFuseFields(const std::string& path, const std::string& device,
                                std::vector<FuseField>& fields);

// The tree as a device load builds it: the shown fields in document order
// (hidden ones and SUT tables that do not serve the CKSEL default left out),
// each with its options; an option is marked when its value is the field's
// default.
struct GuideOptionItem {
    std::string text;
    bool marked = false;
};
struct GuideFieldItem {
    std::string name;
    std::vector<GuideOptionItem> options;
};
std::vector<GuideFieldItem> guideTreeAtLoad(const std::vector<FuseField>& fields);

// What the bytes say about the option items of the field items named like
// a field. For SUT, the texts of the table that serves the current CKSEL
// bits replace the option texts; with no table serving them every SUT
// option reads "保留" and none is marked.
struct FieldMarks {
    bool setsTexts = false;
    std::vector<std::string> texts;  // used when setsTexts
    std::optional<std::string> selectedText;
    std::size_t selectedIndex = 0;     // the option whose value the bits match
    bool selectedTextRepeats = false;  // another option has the same text
};

// Marks of every field name, computed from all fields (hidden ones too) in
// document order; a later field of the same name overrides an earlier one.
// A field outside the format (mask, byte) has no option marked.
std::map<std::string, FieldMarks> guideMarks(const std::vector<FuseField>& fields,
                                             const FuseBytes& bytes);

// The text option item k of a field shows after the marks are applied; the
// item's own text when the marks set none.
std::string optionText(const FieldMarks& marks, std::size_t k, const std::string& itemText);

// Whether option item k, showing `itemText`, carries the mark. Where a text
// repeats (several "保留"), only the item whose value the bits match does.
bool optionMarked(const FieldMarks& marks, std::size_t k, const std::string& itemText);

// The option a choice refers to: the first <VALUE> with that text among
// the fields of that name in document order. mask and fuse come from the
// field searched last.
struct OptionLookup {
    bool found = false;
    std::string value;
    std::string mask;
    std::string fuse;
};
OptionLookup findOption(const std::vector<FuseField>& fields, const std::string& fieldName,
                        const std::string& optionText);

}  // namespace lorvane
