// The memory views through the accessibility layer: the grid window that
// takes the focus is a "table" named "FLASH" or "EEPROM", and its
// description is the row under the cursor, address, bytes and ASCII, as it
// shows a loaded file or a read-back.
#include <cstdio>

#include "tests/gui_a11y/atk_reader.h"
#include "tests/gui_sequencer/run_fixture.h"

namespace {

// A row as the test expects to hear it, from the bytes the chip or the
// image holds.
std::string RowOf(const Bytes& memory, size_t row) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04zX:", row * 16);
    std::string hex = text, ascii;
    for (size_t at = row * 16; at < row * 16 + 16 && at < memory.size(); ++at) {
        std::snprintf(text, sizeof text, " %02X", memory[at]);
        hex += text;
        ascii += memory[at] >= 0x20 && memory[at] < 0x7F ? static_cast<char>(memory[at]) : '.';
    }
    return hex + " |" + ascii + "|";
}

const std::string kErasedRow0 =
    "0x0000: FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF |................|";

class SpokenGrid : public RunTest {
protected:
    AtkObject* Table(const std::string& name) { return FindNamed(frame, ATK_ROLE_TABLE, name); }
    std::string Said(const std::string& name) { return Read(Table(name)).description; }
};

TEST_F(SpokenGrid, EachViewIsANamedTableThatTakesTheFocusAndSaysItsFirstRow) {
    for (const auto& [grid, name] :
         {std::pair{frame->WxGridFlash, "FLASH"}, std::pair{frame->WxGridEEPROM, "EEPROM"}}) {
        SCOPED_TRACE(name);
        frame->WxNotebookMain->SetSelection(static_cast<size_t>(frame->WxNotebookMain->FindPage(
            name == std::string("FLASH") ? frame->WxPageFlash : frame->WxPageEEPROM)));
        AtkObject* table = Table(name);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(FocusOn(grid), table);
        EXPECT_EQ(Read(table).role, "table");
        EXPECT_EQ(Read(table).description, kErasedRow0);
    }
}

TEST_F(SpokenGrid, ALoadedHexFilesRowIsSaidWhereTheCursorGoes) {
    const Bytes text = {'L',  'o',  'r',  'v',  'a',  'n',  'e', 0x00,
                        0x01, 0xFF, 0x7E, 0x20, 0x7F, 0x80, 'A', 'B'};
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("prog.hex", {{0x10, text}, {0x1FF8, {0x55}}}));
    ASSERT_EQ(Cell(frame->WxGridFlash, 1, 0), "4C");
    EXPECT_EQ(Said("FLASH"), kErasedRow0);  // the cursor is still on row 0

    // The user opens the page and moves down a row, as the Down key does.
    frame->WxNotebookMain->SetSelection(
        static_cast<size_t>(frame->WxNotebookMain->FindPage(frame->WxPageFlash)));
    ASSERT_EQ(FocusOn(frame->WxGridFlash), Table("FLASH"));
    PropertyListener listener(Table("FLASH"), "accessible-description");
    ASSERT_TRUE(frame->WxGridFlash->MoveCursorDown(false));
    EXPECT_EQ(Said("FLASH"),
              "0x0010: 4C 6F 72 76 61 6E 65 00 01 FF 7E 20 7F 80 41 42 |Lorvane...~ ..AB|");
    // Announced once, so that a screen reader speaks it on the way down.
    EXPECT_EQ(listener.heard, std::vector<std::string>{Said("FLASH")});
    frame->WxGridFlash->MoveCursorRight(false);  // within the row: the same row
    EXPECT_EQ(Said("FLASH"), RowOf(frame->FlashBuf, 1));

    frame->WxGridFlash->SetGridCursor(0x1FF, 3);  // the last row of 8 KB
    EXPECT_EQ(Said("FLASH"), RowOf(frame->FlashBuf, 0x1FF));
    EXPECT_NE(Said("FLASH").find(" 55 "), std::string::npos) << Said("FLASH");
    EXPECT_EQ(Said("EEPROM"), kErasedRow0);  // the other view is untouched
}

TEST_F(SpokenGrid, AReadBackIsSaidFromTheChipAndALoadBringsTheImageBack) {
    FastATmega8();
    const Bytes chip = Pattern(48, 7);
    bed->setFlash(0x20, chip);
    bed->setEeprom(0x1F0, {0x41, 0x00, 0x42});
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("prog.hex", {{0x20, {0x11, 0x22}}}));
    frame->WxGridFlash->SetGridCursor(2, 0);
    ASSERT_EQ(Said("FLASH"), RowOf(frame->FlashBuf, 2));

    ClickTool(1080);  // 读FLASH
    ASSERT_TRUE(RunToIdle());
    ASSERT_EQ(Status(), "读Flash完成");
    // The cursor stayed on row 2, which now shows the chip.
    EXPECT_EQ(Said("FLASH"), RowOf(bed->flash(), 2));
    frame->WxGridFlash->MoveCursorDown(false);
    EXPECT_EQ(Said("FLASH"), RowOf(bed->flash(), 3));
    EXPECT_NE(RowOf(bed->flash(), 3), RowOf(frame->FlashBuf, 3));

    ClickTool(1081);  // 读EEPROM
    ASSERT_TRUE(RunToIdle());
    frame->WxGridEEPROM->SetGridCursor(0x1F, 0);  // the last row of 512 bytes
    EXPECT_EQ(Said("EEPROM"),
              "0x01F0: 41 00 42 FF FF FF FF FF FF FF FF FF FF FF FF FF |A.B.............|");
    EXPECT_EQ(Said("EEPROM"), RowOf(bed->eeprom(), 0x1F));

    // Loading the file again shows the image at the cursor.
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("prog.hex", {{0x20, {0x11, 0x22}}}));
    EXPECT_EQ(Said("FLASH"), RowOf(frame->FlashBuf, 3));
}

TEST_F(SpokenGrid, ADeviceChangeGivesNewViewsTheSameNamesAndTheirBlankFirstRow) {
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("prog.hex", {{0, {0x12, 0x34}}}));
    ASSERT_NE(Said("FLASH"), kErasedRow0);
    Use("ATtiny13");
    EXPECT_EQ(FindAll(frame, ATK_ROLE_TABLE).size(), 2u);
    EXPECT_EQ(Said("FLASH"), kErasedRow0);
    EXPECT_EQ(Said("EEPROM"), kErasedRow0);
    EXPECT_EQ(FocusOn(frame->WxGridEEPROM), Table("EEPROM"));
}

}  // namespace
