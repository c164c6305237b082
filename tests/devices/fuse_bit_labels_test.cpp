#include "devices/fuse_bit_labels.h"

#include <gtest/gtest.h>

namespace {

using lorvane::DeviceRecord;
using lorvane::fuseBitViewsAtLoad;

TEST(FuseBitViewsAtLoad, LabelsCheckMarksAndEnabledStatesFollowTheRecord) {
    DeviceRecord r;
    r.lowFuseBitNames = "BODLEVEL|BODEN|SUT1|SUT0|CKSEL3|CKSEL2|CKSEL1|CKSEL0";
    r.highFuseBitNames = "RSTDISBL|WDTON|SPIEN|CKOPT|EESAVE|BOOTSZ1|BOOTSZ0|BOOTRST";
    r.extFuseBitNames = "NA|NA|NA|NA|NA|BODLEVEL2|BODLEVEL1|BODLEVEL0";
    r.fuseDefault = 0xE1D9FD;     // low 1110 0001, high 1101 1001, ext 1111 1101
    r.fuseEnableMask = 0xFF7F07;  // high bit 7 and ext bits 7..3 not editable
    auto v = fuseBitViewsAtLoad(r);

    const char* expectedLabels[24] = {
        "1 BODLEVEL", "1 BODEN",   "1 SUT1",     "0 SUT0",      "0 CKSEL3",    "0 CKSEL2",
        "0 CKSEL1",   "1 CKSEL0",  "1 RSTDISBL", "1 WDTON",     "0 SPIEN",     "1 CKOPT",
        "1 EESAVE",   "0 BOOTSZ1", "0 BOOTSZ0",  "1 BOOTRST",   "1 NA",        "1 NA",
        "1 NA",       "1 NA",      "1 NA",       "1 BODLEVEL2", "0 BODLEVEL1", "1 BODLEVEL0"};
    for (int i = 0; i < 24; ++i) {
        int shift = 23 - i;
        EXPECT_EQ(v[i].label, expectedLabels[i]) << "box " << i;
        EXPECT_EQ(v[i].checked, ((r.fuseDefault >> shift) & 1) != 0) << "box " << i;
        EXPECT_EQ(v[i].enabled, ((r.fuseEnableMask >> shift) & 1) != 0) << "box " << i;
    }
    EXPECT_FALSE(v[8].enabled);   // RSTDISBL
    EXPECT_TRUE(v[9].enabled);    // WDTON
    EXPECT_FALSE(v[16].enabled);  // ext bit 7
    EXPECT_TRUE(v[23].enabled);   // ext bit 0
}

TEST(FuseBitViewsAtLoad, ChipWithoutFusesShowsZeroNaEverywhere) {
    DeviceRecord r;
    r.lowFuseBitNames = r.highFuseBitNames = r.extFuseBitNames = lorvane::kNoBitNames;
    for (const auto& view : fuseBitViewsAtLoad(r)) {
        EXPECT_EQ(view.label, "0 NA");
        EXPECT_FALSE(view.checked);
        EXPECT_FALSE(view.enabled);
    }
}

TEST(FuseBitViewsAtLoad, ShortNameListLeavesTheMissingNamesEmpty) {
    DeviceRecord r;
    r.lowFuseBitNames = "A|B";
    r.fuseDefault = 0xFF0000;
    auto v = fuseBitViewsAtLoad(r);
    EXPECT_EQ(v[0].label, "1 A");
    EXPECT_EQ(v[1].label, "1 B");
    EXPECT_EQ(v[2].label, "1 ");
    EXPECT_EQ(v[8].label, "0 ");
}

}  // namespace
