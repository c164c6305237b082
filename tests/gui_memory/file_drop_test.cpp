// Files dropped onto the window, through the frame's own drop target: one
// file loads as the load tool loads it, several load none and say so, and a
// drop while a transfer uses the image is refused like any load.
#include <wx/dnd.h>

#include "memory/frame_file_drop.h"
#include "memory/transfer_monitor.h"
#include "tests/gui_memory/memory_frame_fixture.h"

namespace {

class FileDrop : public MemoryFrameTest {
protected:
    // Drops `paths` as the toolkit delivers a drop, then lets the window
    // run what the drop left for after it.
    bool Drop(const std::vector<std::string>& paths) {
        auto* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
        EXPECT_NE(target, nullptr) << "the window takes no dropped files";
        if (target == nullptr) return false;
        wxArrayString names;
        for (const std::string& p : paths) names.Add(wxString::FromUTF8(p.c_str()));
        const bool taken = target->OnDropFiles(20, 20, names);
        YieldFor(50);
        return taken;
    }
};

TEST_F(FileDrop, TheWindowIsADropTargetForFiles) {
    EXPECT_NE(dynamic_cast<lorvane::FileDropTarget*>(frame->GetDropTarget()), nullptr);
}

// A HEX or BIN file goes into flash, an EEP file into the EEPROM, with the
// labels, views and watch data a load through the open dialog gives.
TEST_F(FileDrop, OneFileLoadsAsTheLoadToolLoadsIt) {
    const Bytes code = Pattern(0x40, 3);
    const Bytes data = Pattern(0x20, 8);
    const std::string hex = MakeHex("drop.hex", {{0x100, code}});
    const std::string eep = MakeHex("drop.eep", {{0x10, data}});
    const std::string bin = WriteFile("drop.bin", Pattern(0x30, 5));

    EXPECT_TRUE(Drop({hex}));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Bytes(frame->FlashBuf.begin() + 0x100, frame->FlashBuf.begin() + 0x140), code);
    EXPECT_EQ(frame->FlashDataLen, 0x140);
    EXPECT_EQ(U8(frame->FlashFilePath), hex);
    EXPECT_EQ(U8(frame->WxStaFlashUsed->GetLabel()), "FLASH: 320/8192");
    EXPECT_EQ(frame->EEPROMDataLen, 0);

    EXPECT_TRUE(Drop({eep}));
    EXPECT_EQ(Bytes(frame->EEPROMBuf.begin() + 0x10, frame->EEPROMBuf.begin() + 0x30), data);
    EXPECT_EQ(frame->EEPROMDataLen, 0x30);
    EXPECT_EQ(U8(frame->EEPROMFilePath), eep);
    EXPECT_EQ(U8(frame->FlashFilePath), hex);

    EXPECT_TRUE(Drop({bin}));
    EXPECT_EQ(Bytes(frame->FlashBuf.begin(), frame->FlashBuf.begin() + 0x30), Pattern(0x30, 5));
    EXPECT_EQ(frame->FlashDataLen, 0x30);
    EXPECT_EQ(U8(frame->FlashFilePath), bin);
    EXPECT_TRUE(dialogs.shown.empty());

    // An S-record file of a build: its flash and EEPROM data in one load.
    const std::string code2 = WriteFile("srec.flash.bin", Pattern(0x50, 6));
    const std::string data2 = WriteFile("srec.eeprom.bin", Pattern(0x10, 7));
    const std::string srec = WorkDir() + "/build.srec";
    const std::string make = "srec_cat '" + code2 + "' -binary -offset 0x20 '" + data2 +
                             "' -binary -offset 0x810000 -o '" + srec + "' -motorola";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    EXPECT_TRUE(Drop({srec}));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Bytes(frame->FlashBuf.begin() + 0x20, frame->FlashBuf.begin() + 0x70),
              Pattern(0x50, 6));
    EXPECT_EQ(frame->FlashDataLen, 0x70);
    EXPECT_EQ(Bytes(frame->EEPROMBuf.begin(), frame->EEPROMBuf.begin() + 0x10), Pattern(0x10, 7));
    EXPECT_EQ(frame->EEPROMDataLen, 0x10);
    EXPECT_EQ(U8(frame->FlashFilePath), srec);

    // A file the load tool cannot take gets its box.
    const std::string other = WriteFile("notes.txt", {'x'});
    dialogs.Answer(wxID_OK);
    EXPECT_TRUE(Drop({other}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, "只能加载HEX、EEP、BIN、ELF和S-record文件！");
    EXPECT_EQ(U8(frame->FlashFilePath), srec);
}

// Which of several files was meant is not guessed: none loads, one box says so.
TEST_F(FileDrop, SeveralFilesLoadNoneAndOneBoxSaysSo) {
    const std::string hex = MakeHex("a.hex", {{0, Pattern(16, 1)}});
    const std::string eep = MakeHex("b.eep", {{0, Pattern(16, 2)}});
    dialogs.Answer(wxID_OK);
    EXPECT_FALSE(Drop({hex, eep}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, "一次只能拖放一个文件！");
    EXPECT_EQ(dialogs.shown[0].caption, "提示");
    EXPECT_TRUE(HasInfoIcon(dialogs.shown[0].style));
    EXPECT_EQ(frame->FlashDataLen, 0);
    EXPECT_EQ(frame->EEPROMDataLen, 0);
    EXPECT_TRUE(frame->FlashFilePath.empty());
    EXPECT_TRUE(frame->EEPROMFilePath.empty());
    EXPECT_EQ(frame->FlashBuf, std::vector<unsigned char>(8192, 0xFF));
}

// While the flash is being written, a dropped flash file is refused as the
// load tool refuses it; an EEP file, whose image the write does not use,
// loads as through the tool. The chip, written again afterwards, gets the
// image the write began with.
TEST_F(FileDrop, ADropWhileATransferUsesTheImageIsRefused) {
    bed->setRealTimeouts(true);
    const Bytes image = Pattern(1024, 17);
    std::copy(image.begin(), image.end(), frame->FlashBuf.begin());
    frame->FlashDataLen = static_cast<int>(image.size());
    const std::string hex = MakeHex("late.hex", {{0, Pattern(1024, 40)}});
    const std::string eep = MakeHex("late.eep", {{0, Pattern(32, 41)}});
    ASSERT_TRUE(StartSession());
    bed->resetRequestCount();
    bed->timeoutAt(4);  // the worker waits out a 5 s timeout on its second block
    ASSERT_EQ(frame->ChipWrite(USBASPFrm::FLASH), 1);
    ASSERT_TRUE(PumpUntil([this] { return bed->counters().vendorRequests >= 3; }, 5000));
    ASSERT_TRUE(frame->Transfer->running());

    EXPECT_TRUE(Drop({hex}));
    EXPECT_EQ(Status(), "正在操作芯片，完成后才能进行此操作");
    EXPECT_EQ(Bytes(frame->FlashBuf.begin(), frame->FlashBuf.begin() + 1024), image);
    EXPECT_EQ(frame->FlashDataLen, 1024);
    EXPECT_TRUE(frame->FlashFilePath.empty());
    EXPECT_TRUE(Drop({eep}));
    EXPECT_EQ(U8(frame->EEPROMFilePath), eep);
    EXPECT_EQ(frame->EEPROMDataLen, 32);
    EXPECT_TRUE(dialogs.shown.empty());

    ASSERT_TRUE(WaitForTransfer(20000));
    bed->setRealTimeouts(false);
    bed->timeoutAt(0);
    ASSERT_TRUE(StartSession());
    ASSERT_EQ(frame->ChipWrite(USBASPFrm::FLASH), 1);
    ASSERT_TRUE(WaitForTransfer(20000));
    ASSERT_FALSE(frame->Transfer->record().failed);
    const Bytes chip = bed->flash();
    EXPECT_EQ(Bytes(chip.begin(), chip.begin() + 1024), image);

    // Once the transfer is over the same drop loads.
    EXPECT_TRUE(Drop({hex}));
    EXPECT_EQ(U8(frame->FlashFilePath), hex);
    EXPECT_EQ(Bytes(frame->FlashBuf.begin(), frame->FlashBuf.begin() + 1024), Pattern(1024, 40));
}

}  // namespace
