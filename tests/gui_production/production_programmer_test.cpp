// The loop on the cable: which programmer it drives, how it probes a board,
// and the fuse questions each board's chip gets.
#include <algorithm>

#include "production/frame_production.h"
#include "production/frame_production_view.h"
#include "tests/gui_production/production_fixture.h"
#include "usbasp/usbasp.h"

namespace {

using lorvane::LoopPhase;

class ProductionOnTheCable : public ProductionTest {
protected:
    void TearDown() override {
        usbaspBindProgrammer("");
        ProductionTest::TearDown();
    }
};

TEST_F(ProductionOnTheCable, TheChosenProgrammerGetsTheBoardsAndTheLogNamesIt) {
    const int second = bed->addProgrammer("LV-B", "ATmega8");
    const Bytes code = Pattern(600, 81);
    MakeJob("ATmega8", code);
    Click(Page().findProgrammers);
    int entry = -1;
    for (unsigned k = 0; k < Page().programmer->GetCount(); ++k)
        if (U8(Page().programmer->GetString(k)).find("LV-B") != std::string::npos)
            entry = static_cast<int>(k);
    ASSERT_GT(entry, 0);
    Choose(Page().programmer, entry);
    EXPECT_EQ(usbaspBoundProgrammer(), "LV-B");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForLines(1));
    const Bytes onB = bed->flash(second);
    EXPECT_TRUE(std::equal(code.begin(), code.end(), onB.begin()));
    const Bytes onFirst = bed->flash(0);
    EXPECT_TRUE(std::all_of(onFirst.begin(), onFirst.end(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(Column(LogLines()[0], "programmer"), "LV-B");
    EXPECT_EQ(Column(LogLines()[0], "result"), "ok");
    // While the loop runs the window stays bound to it.
    EXPECT_FALSE(Page().programmer->IsEnabled());
}

TEST_F(ProductionOnTheCable, WaitingForABoardProbesAtTheSlowestClockAtMostEvery300ms) {
    MakeJob("ATmega8", Pattern(64, 82));
    bed->removeBoard();
    ClearBus();
    ASSERT_TRUE(Start());
    YieldFor(1600);
    size_t entries = 0;
    for (const auto& r : bed->vendorLog())
        if (r.setup[1] == USBASP_FUNC_ENABLEPROG) ++entries;
    // One at the start, then one every 300 ms at most: six in 1.6 s.
    EXPECT_GE(entries, 3u);
    EXPECT_LE(entries, 6u);
    EXPECT_EQ(bed->sckHz(), 32000u);
    EXPECT_EQ(Page().loop.phase(), LoopPhase::WaitChip);
    EXPECT_EQ(Result(), "等待芯片…");
    // A board put on is found and written.
    bed->insertBoard("ATmega8");
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(Column(LogLines()[0], "result"), "ok");
}

TEST_F(ProductionOnTheCable, AFuseThatShutsTheProgrammerOutIsAskedAboutOnEveryBoard) {
    Use("ATtiny85");
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("t85.hex", {{0, Pattern(256, 83)}}));
    // High fuse 5F: RSTDISBL programmed, the reset pin becomes an I/O pin.
    frame->FuseValue = 0x625FFF;
    frame->FuseValuesSet = true;
    frame->RefreshFuse();
    for (wxCheckBox* box : {frame->WxChkChipErasure, frame->WxChkChipFlashBurn,
                            frame->WxChkVerifyFlash, frame->WxChkFuseBurn})
        box->SetValue(true);
    for (wxCheckBox* box : {frame->WxChkChipBlank, frame->WxChkChipEEPROMBurn,
                            frame->WxChkVerifyEEPROM, frame->WxChkChipLock, frame->WxChkReadID})
        box->SetValue(false);
    Page().logFile->ChangeValue(wxString::FromUTF8(LogPath()));
    ASSERT_TRUE(lorvane::SaveJob(*frame, wxString::FromUTF8(WorkDir() + "/t85.job")));
    dialogs.Answer(wxID_NO);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForLines(1));
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_NE(dialogs.shown.back().message.find("RSTDISBL"), std::string::npos);
    // No: the board keeps its fuses and is not good.
    EXPECT_EQ(bed->fuses()[1], 0xDF);
    EXPECT_NE(Column(LogLines()[0], "result"), "ok");
    EXPECT_EQ(Column(LogLines()[0], "fuses"), "62 DF FF");
    // The next board is asked again, judged by its own chip.
    dialogs.Answer(wxID_YES);
    ASSERT_TRUE(NextBoard("ATtiny85"));
    ASSERT_TRUE(WaitForLines(2));
    EXPECT_EQ(bed->fuses()[1], 0x5F);
    EXPECT_EQ(Column(LogLines()[1], "result"), "ok") << Column(LogLines()[1], "message");
    EXPECT_EQ(Page().loop.counters().good, 1);
    EXPECT_EQ(Page().loop.counters().bad, 1);
}

TEST_F(ProductionOnTheCable, ATpiChipTakesTheLoopWithItsSerialInFlash) {
    SetSerial({"FLASH", "0x03F0", "u16be", "", "", "0x0A0B", "1"});
    const Bytes code = Pattern(200, 84);
    MakeJob("ATtiny10", code);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForLines(1));
    const Bytes flash = bed->flash();
    EXPECT_TRUE(std::equal(code.begin(), code.end(), flash.begin()));
    EXPECT_EQ(flash[0x3F0], 0x0A);
    EXPECT_EQ(flash[0x3F1], 0x0B);
    EXPECT_EQ(Column(LogLines()[0], "result"), "ok") << Column(LogLines()[0], "message");
    EXPECT_EQ(Column(LogLines()[0], "signature"), "1E 90 03");
    ASSERT_TRUE(NextBoard("ATtiny10"));
    ASSERT_TRUE(WaitForLines(2));
    EXPECT_EQ(bed->flash()[0x3F1], 0x0C);
}

}  // namespace
