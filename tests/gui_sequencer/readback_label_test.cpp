// The used labels say what the memory views show: the loaded image's length
// and size, or the length read back while a read-back is on show; after a
// load or a device change the image is shown again and so is its label.
#include "tests/gui_sequencer/run_fixture.h"

namespace {

class ReadBackLabel : public RunTest {
protected:
    std::string FlashUsed() const { return U8(frame->WxStaFlashUsed->GetLabel()); }
    std::string EepromUsed() const { return U8(frame->WxStaEEPROMUsed->GetLabel()); }

    // Reads a memory with its tool button; `fail`: the programmer stops
    // answering in the read's first block.
    void Read(USBASPFrm::FlashEEPROM which, bool fail = false) {
        ClickTool(which == USBASPFrm::FLASH ? 1080 : 1081);
        if (fail) {
            bed->resetRequestCount();
            bed->timeoutAt(4);  // after connect, enable programming and one more
            dialogs.Answer(wxID_OK);
        }
        ASSERT_TRUE(RunToIdle());
        bed->timeoutAt(0);
        EXPECT_EQ(dialogs.Pending(), 0u);
        if (fail) {
            ASSERT_FALSE(dialogs.shown.empty());
            EXPECT_NE(dialogs.shown.back().message.find("操作未完成"), std::string::npos)
                << dialogs.shown.back().message;
        }
    }
};

TEST_F(ReadBackLabel, SaysReadBackWhileShownAndTheImageAfterALoadOrADeviceChange) {
    FastATmega8();
    bed->setFlash(0, {0xAA, 0xBB});
    bed->setEeprom(0, {0x5A});

    Read(USBASPFrm::FLASH);
    EXPECT_EQ(Cell(frame->WxGridFlash, 0, 0), "AA");
    EXPECT_EQ(FlashUsed(), "FLASH: 读回 8192");
    EXPECT_EQ(EepromUsed(), "EEPROM: 0/512");

    Read(USBASPFrm::EEPROM);
    EXPECT_EQ(Cell(frame->WxGridEEPROM, 0, 0), "5A");
    EXPECT_EQ(EepromUsed(), "EEPROM: 读回 512");
    EXPECT_EQ(FlashUsed(), "FLASH: 读回 8192");

    // A flash file brings the flash image back; the EEPROM view keeps its read-back.
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("prog.hex", {{0, {0x01, 0x02, 0x03}}}));
    EXPECT_EQ(Cell(frame->WxGridFlash, 0, 0), "01");
    EXPECT_EQ(FlashUsed(), "FLASH: 3/8192");
    EXPECT_EQ(Cell(frame->WxGridEEPROM, 0, 0), "5A");
    EXPECT_EQ(EepromUsed(), "EEPROM: 读回 512");

    // An EEPROM file does the same for the EEPROM.
    LoadThroughDialog(USBASPFrm::EEPROM, MakeHex("data.eep", {{0, {0x11, 0x22}}}));
    EXPECT_EQ(Cell(frame->WxGridEEPROM, 0, 0), "11");
    EXPECT_EQ(EepromUsed(), "EEPROM: 2/512");

    // Read back again, then another device: both views show its blank images.
    Read(USBASPFrm::FLASH);
    Read(USBASPFrm::EEPROM);
    ASSERT_EQ(FlashUsed(), "FLASH: 读回 8192");
    ASSERT_EQ(EepromUsed(), "EEPROM: 读回 512");
    SelectDevice("ATmega328P");
    EXPECT_EQ(Cell(frame->WxGridFlash, 0, 0), "FF");
    EXPECT_EQ(Cell(frame->WxGridEEPROM, 0, 0), "FF");
    EXPECT_EQ(FlashUsed(), "FLASH: 0/32768");
    EXPECT_EQ(EepromUsed(), "EEPROM: 0/1024");
}

// The length read is the new device's once it is read on the new device.
TEST_F(ReadBackLabel, NamesTheLengthReadOfEachDevice) {
    struct Case {
        const char* chip;
        const char* flash;
        const char* eeprom;
    };
    for (const Case& c : {Case{"ATtiny13", "FLASH: 读回 1024", "EEPROM: 读回 64"},
                          Case{"ATmega2560", "FLASH: 读回 262144", "EEPROM: 读回 4096"}}) {
        SCOPED_TRACE(c.chip);
        Use(c.chip);
        bed->setFlash(0, {0x3C});
        bed->setEeprom(0, {0xC3});
        Read(USBASPFrm::FLASH);
        Read(USBASPFrm::EEPROM);
        EXPECT_EQ(Cell(frame->WxGridFlash, 0, 0), "3C");
        EXPECT_EQ(Cell(frame->WxGridEEPROM, 0, 0), "C3");
        EXPECT_EQ(FlashUsed(), c.flash);
        EXPECT_EQ(EepromUsed(), c.eeprom);
    }
}

// A failed read leaves the view as it was, and the label with it: it never
// claims a read-back the view does not show.
TEST_F(ReadBackLabel, AFailedReadLeavesTheViewAndItsLabel) {
    FastATmega8();
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("prog.hex", {{0, {0x01, 0x02, 0x03}}}));
    bed->setFlash(0, {0xAA});

    Read(USBASPFrm::FLASH, true);
    EXPECT_EQ(Cell(frame->WxGridFlash, 0, 0), "01");
    EXPECT_EQ(FlashUsed(), "FLASH: 3/8192");

    Read(USBASPFrm::FLASH);
    ASSERT_EQ(Cell(frame->WxGridFlash, 0, 0), "AA");
    bed->setFlash(0, {0xCC});
    Read(USBASPFrm::FLASH, true);
    EXPECT_EQ(Cell(frame->WxGridFlash, 0, 0), "AA");
    EXPECT_EQ(FlashUsed(), "FLASH: 读回 8192");

    // The image shown again, then a failed read: still the image.
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("next.hex", {{0, {0x07}}}));
    Read(USBASPFrm::FLASH, true);
    EXPECT_EQ(Cell(frame->WxGridFlash, 0, 0), "07");
    EXPECT_EQ(FlashUsed(), "FLASH: 1/8192");
}

}  // namespace
