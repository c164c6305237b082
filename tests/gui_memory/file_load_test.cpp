// Loading files into the images through the open dialogs: labels, views,
// the data the reload watch keeps, and files that cannot be used.
#include <sys/stat.h>

#include "tests/gui_memory/memory_frame_fixture.h"

namespace {

class FileLoad : public MemoryFrameTest {};

TEST_F(FileLoad, HexIntoFlashSetsPathUsedLabelViewAndWatchData) {
    const std::string path = MakeHex("prog.hex", {{0x0010, {0x0C, 0x94, 0x34, 0x00}}});
    const std::string before = ReadFile(path);
    LoadThroughDialog(USBASPFrm::FLASH, path);

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "选择Flash程序文件");
    EXPECT_EQ(frame->FlashDataLen, 0x14);
    EXPECT_EQ(U8(frame->WxStaFlashUsed->GetLabel()), "FLASH: 20/8192");
    EXPECT_EQ(U8(frame->FlashFilePath), path);
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetToolTipText()), path);
    EXPECT_EQ(frame->WxStaFlashPath->GetForegroundColour(), wxColour(0, 0, 255));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(frame->FlashFileTime, static_cast<int32_t>(st.st_mtime));
    EXPECT_EQ(Cell(frame->WxGridFlash, 1, 0), "0C");
    EXPECT_EQ(Cell(frame->WxGridFlash, 1, 3), "00");
    EXPECT_EQ(Cell(frame->WxGridFlash, 1, 4), "FF");
    EXPECT_EQ(Cell(frame->WxGridFlash, 0, 0), "FF");
    EXPECT_EQ(ReadFile(path), before) << "the file was changed";
}

TEST_F(FileLoad, EepAndBinGoIntoTheEeprom) {
    LoadThroughDialog(USBASPFrm::EEPROM, MakeHex("data.eep", {{0x20, {1, 2, 3}}}));
    EXPECT_EQ(dialogs.shown.back().caption, "选择EEPROM文件");
    EXPECT_EQ(frame->EEPROMDataLen, 0x23);
    EXPECT_EQ(U8(frame->WxStaEEPROMUsed->GetLabel()), "EEPROM: 35/512");
    EXPECT_EQ(Cell(frame->WxGridEEPROM, 2, 2), "03");

    // A load replaces the whole image: nothing of the HEX file survives.
    LoadThroughDialog(USBASPFrm::EEPROM, WriteFile("data.bin", Pattern(100)));
    EXPECT_EQ(frame->EEPROMDataLen, 100);
    EXPECT_EQ(U8(frame->WxStaEEPROMUsed->GetLabel()), "EEPROM: 100/512");
    EXPECT_EQ(frame->EEPROMBuf[0x22], Pattern(100)[0x22]);
    EXPECT_EQ(frame->EEPROMBuf[100], 0xFF);
    EXPECT_EQ(frame->FlashDataLen, 0);
}

TEST_F(FileLoad, ABinLargerThanTheMemoryStoresWhatFitsAndSaysHowMuchWasLeft) {
    LoadThroughDialog(USBASPFrm::EEPROM, WriteFile("big.bin", Pattern(600)), 1);
    EXPECT_EQ(frame->EEPROMDataLen, 512);
    EXPECT_EQ(U8(frame->WxStaEEPROMUsed->GetLabel()), "EEPROM: 512/512");
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_NE(dialogs.shown[1].message.find("big.bin"), std::string::npos);
    EXPECT_NE(dialogs.shown[1].message.find("88"), std::string::npos);
    EXPECT_TRUE(HasErrorIcon(dialogs.shown[1].style));
}

TEST_F(FileLoad, HexRecordsOutOfOrderLoadUpToTheHighestEnd) {
    const std::string high = MakeHex("high.hex", {{0x100, Pattern(16, 7)}});
    const std::string low = MakeHex("low.hex", {{0x000, Pattern(16, 9)}});
    // Concatenate the data records of both, high first, then one end record.
    std::string text;
    for (const std::string& p : {high, low}) {
        std::string t = ReadFile(p);
        t.erase(t.find(":00000001FF"));
        text += t;
    }
    text += ":00000001FF\n";
    const std::string path = WriteFile("order2.hex", Bytes(text.begin(), text.end()));
    LoadThroughDialog(USBASPFrm::FLASH, path);
    EXPECT_EQ(frame->FlashDataLen, 0x110);
    EXPECT_EQ(frame->FlashBuf[0x100], Pattern(16, 7)[0]);
    EXPECT_EQ(frame->FlashBuf[0], Pattern(16, 9)[0]);
}

TEST_F(FileLoad, ErrorsOfAHexFileAreShownWithTheirCaption) {
    const std::string good = MakeHex("good.hex", {{0, {0x11, 0x22}}});
    std::string text = ReadFile(good);
    text[text.find('\n') - 1] ^= 1;  // spoil the checksum's last digit
    LoadThroughDialog(USBASPFrm::FLASH, WriteFile("bad.hex", Bytes(text.begin(), text.end())), 1);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].caption, "出错");
    EXPECT_EQ(dialogs.shown[1].message.rfind("地址：0校验和", 0), 0u) << dialogs.shown[1].message;
    EXPECT_TRUE(HasErrorIcon(dialogs.shown[1].style));

    const std::string blank = "\n" + ReadFile(good);
    LoadThroughDialog(USBASPFrm::FLASH, WriteFile("blank.hex", Bytes(blank.begin(), blank.end())),
                      1);
    ASSERT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(dialogs.shown[3].message, "文件格式错误，文件行起始应为\":\",\n实际为\"\"");
}

TEST_F(FileLoad, AFileWithAnotherExtensionIsShownAndWatchedButNotLoaded) {
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("prog.hex", {{0, {1, 2, 3}}}));
    ASSERT_EQ(frame->FlashDataLen, 3);
    const std::string txt = WorkDir() + "/prog.hex.txt";
    ASSERT_EQ(std::rename((WorkDir() + "/prog.hex").c_str(), txt.c_str()), 0);
    LoadThroughDialog(USBASPFrm::FLASH, txt);
    EXPECT_EQ(U8(frame->FlashFilePath), txt);
    EXPECT_EQ(frame->FlashDataLen, 3);
    EXPECT_EQ(frame->FlashBuf[0], 1);
}

TEST_F(FileLoad, AFileThatCannotBeOpenedKeepsTheImage) {
    LoadThroughDialog(USBASPFrm::FLASH, MakeHex("prog.hex", {{0, {1, 2, 3}}}));
    ASSERT_EQ(frame->FlashDataLen, 3);
    for (const char* name : {"gone.hex", "gone.bin"}) {
        frame->FileDir = wxString::FromUTF8(WorkDir().c_str());
        frame->FileName = wxString::FromUTF8(name);
        frame->FileExt = frame->FileName.Right(3).Upper();
        dialogs.Answer(wxID_OK);
        frame->OpenFile(USBASPFrm::FLASH);
        EXPECT_EQ(dialogs.shown.back().message, "文件打开失败！");
        EXPECT_EQ(dialogs.shown.back().caption, "提示");
        EXPECT_EQ(frame->FlashDataLen, 3);
        EXPECT_EQ(frame->FlashBuf[2], 3);
        EXPECT_EQ(U8(frame->WxStaFlashUsed->GetLabel()), "FLASH: 3/8192");
    }
}

// The label shows a path of up to 38 characters whole, a longer one as its
// start, ".../" and the file name, 38 characters in all; a name too long to
// leave room for the start follows the ellipsis alone.
TEST_F(FileLoad, PathLabelKeepsThirtyEightCharacters) {
    const std::string dir = WorkDir();
    ASSERT_LT(dir.size(), 30u);
    for (int total : {38, 39, 50, 80}) {
        const int nameLength = total - static_cast<int>(dir.size()) - 1;
        const std::string name = std::string(static_cast<size_t>(nameLength - 4), 'a') + ".bin";
        const std::string path = WriteFile(name, {0x00});
        LoadThroughDialog(USBASPFrm::FLASH, path);
        const std::string shown = U8(frame->WxStaFlashPath->GetLabel());
        if (total == 38) {
            EXPECT_EQ(shown, path);
        } else if (name.size() > 34) {
            EXPECT_EQ(shown, ".../" + name);
        } else {
            EXPECT_EQ(shown.size(), 38u) << shown;
            EXPECT_EQ(shown, path.substr(0, 34 - name.size()) + ".../" + name);
        }
    }
}

}  // namespace
