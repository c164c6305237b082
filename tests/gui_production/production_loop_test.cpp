// Boards one after another through the page "量产": each chip holds the
// job's image and its own serial number, a failing or foreign board is
// logged and costs no number of another, and the job file's counter is
// always past every number handed out.
#include <algorithm>
#include <fstream>

#include "production/frame_production.h"
#include "production/job_file.h"
#include "tests/gui_production/production_fixture.h"

namespace {

using lorvane::LoopPhase;

Bytes Ascii(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string HexPairs(const Bytes& bytes) {
    std::string out;
    char pair[4];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, out.empty() ? "%02X" : " %02X", b);
        out += pair;
    }
    return out;
}

bool Blank(const Bytes& memory) {
    return std::all_of(memory.begin(), memory.end(), [](uint8_t b) { return b == 0xFF; });
}

Bytes Slice(const Bytes& memory, uint32_t address, size_t n) {
    return Bytes(memory.begin() + address, memory.begin() + address + n);
}

uint64_t StoredNext(const std::string& job) {
    const lorvane::JobFileRead read = lorvane::readJobFile(job);
    EXPECT_TRUE(read.job && read.job->serial);
    return read.job && read.job->serial ? read.job->serial->next : 0;
}

struct FormatCase {
    const char* format;
    const char* width;
    const char* prefix;
    const char* next;
    const char* step;
    Bytes first, second;  // the two boards' bytes, as a datasheet reader writes them
};

class SerialFormats : public ProductionTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SerialFormats, EachBoardHoldsTheImageAndItsOwnNumberAtTheAddress) {
    const FormatCase& c = GetParam();
    SetSerial({"EEPROM", "0x0020", c.format, c.width, c.prefix, c.next, c.step});
    const Bytes code = Pattern(700, 61);
    const std::string job = MakeJob("ATmega8", code);
    ASSERT_TRUE(Start());
    for (int board = 0; board < 2; ++board) {
        SCOPED_TRACE(board);
        if (board > 0) {
            ASSERT_TRUE(NextBoard("ATmega8"));
        }
        ASSERT_TRUE(WaitForLines(static_cast<size_t>(board + 1)));
        const Bytes& want = board == 0 ? c.first : c.second;
        const Bytes eeprom = bed->eeprom(), flash = bed->flash();
        EXPECT_EQ(HexPairs(Slice(eeprom, 0x20, want.size())), HexPairs(want));
        // Nothing else of the EEPROM was touched, the flash is the file's.
        EXPECT_EQ(eeprom[0x1F], 0xFF);
        EXPECT_EQ(eeprom[0x20 + want.size()], 0xFF);
        EXPECT_TRUE(std::equal(code.begin(), code.end(), flash.begin()));
        const std::vector<std::string> line = LogLines().back();
        EXPECT_EQ(Column(line, "result"), "ok") << Column(line, "message");
        EXPECT_EQ(Column(line, "serial_bytes"), HexPairs(want));
        EXPECT_EQ(Column(line, "chip"), "ATmega8");
        EXPECT_EQ(Column(line, "signature"), "1E 93 07");
    }
    // The counter names the number after the last board's.
    const uint64_t first = std::stoull(c.next, nullptr, 0), step = std::stoull(c.step);
    EXPECT_EQ(StoredNext(job), first + 2 * step);
    EXPECT_EQ(Column(LogLines()[0], "serial"), std::to_string(first));
    EXPECT_EQ(Column(LogLines()[1], "serial"), std::to_string(first + step));
    EXPECT_EQ(Page().loop.counters().good, 2);
    lorvane::StopProduction(*frame);
    EXPECT_EQ(Page().loop.phase(), LoopPhase::Stopped);
}

INSTANTIATE_TEST_SUITE_P(
    Production, SerialFormats,
    ::testing::Values(
        FormatCase{"u8", "", "", "200", "20", {0xC8}, {0xDC}},
        FormatCase{"u16le", "", "", "1234", "1", {0xD2, 0x04}, {0xD3, 0x04}},
        FormatCase{"u16be", "", "", "0x04D2", "256", {0x04, 0xD2}, {0x05, 0xD2}},
        FormatCase{
            "u32le", "", "", "0x12345678", "1", {0x78, 0x56, 0x34, 0x12}, {0x79, 0x56, 0x34, 0x12}},
        FormatCase{
            "u32be", "", "", "305419896", "2", {0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x7A}},
        FormatCase{"bcd4", "", "", "1299", "1", {0x12, 0x99}, {0x13, 0x00}},
        FormatCase{
            "bcd8", "", "", "12345678", "10", {0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x88}},
        FormatCase{"ascii-dec", "6", "SN", "1234", "1", Ascii("SN001234"), Ascii("SN001235")},
        FormatCase{"ascii-hex", "4", "", "0x0AFF", "1", Ascii("0AFF"), Ascii("0B00")}),
    [](const auto& info) {
        std::string name = info.param.format;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST_F(ProductionTest, AFlashSerialGoesIntoItsPageAndTheImageStaysTheFiles) {
    SetSerial({"FLASH", "0x0400", "ascii-dec", "8", "", "42", "1"});
    const Bytes code = Pattern(300, 62);
    MakeJob("ATmega328P", code);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForLines(1));
    const Bytes flash = bed->flash();
    EXPECT_TRUE(std::equal(code.begin(), code.end(), flash.begin()));
    EXPECT_EQ(HexPairs(Slice(flash, 0x400, 8)), HexPairs(Ascii("00000042")));
    // Between the file's end and the serial, and after it: blank.
    EXPECT_TRUE(std::all_of(flash.begin() + 300, flash.begin() + 0x400,
                            [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(flash[0x408], 0xFF);
    // The window's image is the file again, ready for the next board.
    EXPECT_EQ(frame->FlashDataLen, 300);
    EXPECT_EQ(frame->FlashBuf[0x400], 0xFF);
    EXPECT_EQ(Column(LogLines()[0], "result"), "ok");
    ASSERT_TRUE(NextBoard("ATmega328P"));
    ASSERT_TRUE(WaitForLines(2));
    EXPECT_EQ(HexPairs(Slice(bed->flash(), 0x400, 8)), HexPairs(Ascii("00000043")));
}

TEST_F(ProductionTest, FailingAndForeignBoardsAreLoggedAndNoNumberIsUsedTwice) {
    SetSerial({"EEPROM", "0x0000", "u16le", "", "", "500", "1"});
    // No erase: a board with its lock bits programmed cannot take the image.
    const std::string job = MakeJob("ATmega8", Pattern(512, 63));
    frame->WxChkChipErasure->SetValue(false);
    ASSERT_TRUE(lorvane::SaveJob(*frame, wxString::FromUTF8(job)));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForLines(1));  // 500, good

    bed->removeBoard();
    ASSERT_TRUE(WaitForPhase(LoopPhase::WaitChip));
    bed->insertBoard("ATmega8");
    bed->setLockByte(0xFC);        // LB2 and LB1: no writes, reads give nothing
    ASSERT_TRUE(WaitForLines(2));  // 501, bad
    const std::vector<std::string> locked = LogLines()[1];
    EXPECT_NE(Column(locked, "result"), "ok");
    EXPECT_EQ(Column(locked, "serial"), "501");
    EXPECT_FALSE(Column(locked, "message").empty());
    EXPECT_NE(Result().find("不良"), std::string::npos) << Result();

    // Another chip: reported and left as it is, with a line but no number.
    ASSERT_TRUE(NextBoard("ATmega328P"));
    ASSERT_TRUE(WaitForLines(3));
    const std::vector<std::string> foreign = LogLines()[2];
    EXPECT_EQ(Column(foreign, "signature"), "1E 95 0F");
    EXPECT_EQ(Column(foreign, "serial"), "");
    EXPECT_NE(Column(foreign, "message").find("1E950F"), std::string::npos);
    EXPECT_TRUE(Blank(bed->flash()));
    EXPECT_NE(Result().find("芯片型号不符"), std::string::npos) << Result();

    ASSERT_TRUE(NextBoard("ATmega8"));
    ASSERT_TRUE(WaitForLines(4));
    EXPECT_EQ(Column(LogLines()[3], "result"), "ok");
    EXPECT_EQ(Column(LogLines()[3], "serial"), "502");
    EXPECT_EQ(HexPairs(Slice(bed->eeprom(), 0, 2)), "F6 01");
    EXPECT_EQ(StoredNext(job), 503u);
    const lorvane::LoopCounters& n = Page().loop.counters();
    EXPECT_EQ(n.good, 2);
    EXPECT_EQ(n.bad, 2);
    EXPECT_EQ(n.wrongChips, 1);
}

TEST_F(ProductionTest, FusesAndLockOfTheJobAreWrittenAndLoggedAsReadBack) {
    Use("ATmega8");
    FastATmega8();
    // The editor as the user set it: 8 MHz RC, BOD on; lock LB1 and LB2.
    frame->FuseValue = 0xE4D900;
    frame->FuseValuesSet = true;
    frame->LockValue = 0xFC;
    frame->LockValueSet = true;
    frame->RefreshFuse();
    frame->WxChkFuseBurn->SetValue(true);
    frame->WxChkChipLock->SetValue(true);
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("m8.hex", {{0, Pattern(256, 64)}}));
    for (wxCheckBox* box :
         {frame->WxChkChipErasure, frame->WxChkChipFlashBurn, frame->WxChkVerifyFlash})
        box->SetValue(true);
    for (wxCheckBox* box : {frame->WxChkChipBlank, frame->WxChkChipEEPROMBurn,
                            frame->WxChkVerifyEEPROM, frame->WxChkReadID})
        box->SetValue(false);
    Page().logFile->ChangeValue(wxString::FromUTF8(LogPath()));
    ASSERT_TRUE(lorvane::SaveJob(*frame, wxString::FromUTF8(WorkDir() + "/fuses.job")));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(bed->fuses()[0], 0xE4);
    EXPECT_EQ(bed->fuses()[1], 0xD9);
    EXPECT_EQ(bed->lockByte() & 0x3F, 0x3C);
    const std::vector<std::string> line = LogLines()[0];
    EXPECT_EQ(Column(line, "result"), "ok") << Column(line, "message");
    EXPECT_EQ(Column(line, "fuses"), "E4 D9");
    EXPECT_EQ(Column(line, "lock"), "FC");
}

TEST_F(ProductionTest, TheLoopStopsWhereTheNumbersRunOutAndHandsOutNoneTwice) {
    SetSerial({"EEPROM", "0x0000", "u8", "", "", "250", "5"});
    const std::string job = MakeJob("ATmega8", Pattern(128, 67));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(Column(LogLines()[0], "serial"), "250");
    // 255 is the last u8 number: its successor cannot be stored, so it is
    // never given to a board, and the loop stops before writing the next.
    dialogs.Answer(wxID_OK);
    ASSERT_TRUE(NextBoard("ATmega8"));
    ASSERT_TRUE(WaitForPhase(LoopPhase::Stopped));
    EXPECT_NE(dialogs.shown.back().message.find("255"), std::string::npos);
    EXPECT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(bed->eeprom()[0], 0xFF);
    EXPECT_TRUE(Blank(bed->flash()));
    EXPECT_EQ(StoredNext(job), 255u);
}

TEST_F(ProductionTest, StopWaitsForTheBoardOnTheCableAndFreesTheWindow) {
    MakeJob("ATmega8", Pattern(4096, 65));
    ASSERT_TRUE(Start());
    EXPECT_FALSE(frame->WxPageProgram->IsEnabled());
    ASSERT_TRUE(PumpUntil([&] { return frame->ProgStatus != 0; }, 20000));
    lorvane::StopProduction(*frame);
    EXPECT_EQ(Page().loop.phase(), LoopPhase::Running);
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(Column(LogLines()[0], "result"), "ok");
    EXPECT_EQ(Page().loop.phase(), LoopPhase::Stopped);
    EXPECT_EQ(Page().loop.counters().good, 1);
    EXPECT_TRUE(frame->WxPageProgram->IsEnabled());
    EXPECT_TRUE(Page().start->IsEnabled());
}

TEST_F(ProductionTest, ALogThatCannotBeWrittenStopsTheLoopAndTheBoardIsNotCountedGood) {
    MakeJob("ATmega8", Pattern(256, 66));
    ASSERT_TRUE(Start());
    // The log's place taken by a folder once the loop runs.
    std::remove(LogPath().c_str());
    ASSERT_EQ(mkdir(LogPath().c_str(), 0755), 0);
    dialogs.Answer(wxID_OK);
    ASSERT_TRUE(WaitForPhase(LoopPhase::Stopped, 30000));
    EXPECT_EQ(Page().loop.counters().good, 0);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_NE(dialogs.shown.back().message.find("无法写入量产日志"), std::string::npos);
    EXPECT_EQ(Result().find("良品"), std::string::npos) << Result();
    EXPECT_TRUE(frame->WxPageProgram->IsEnabled());
}

}  // namespace
