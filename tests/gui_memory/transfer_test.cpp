// Transfers through the real libusb 0.1 to the virtual USBasp, judged by the
// virtual chip's memory: block cuts and flags, long addresses, progress,
// read-backs, judgements, faults in the middle and closing mid-transfer.
#include <algorithm>

#include "memory/frame_judgements.h"
#include "memory/transfer_monitor.h"
#include "tests/gui_memory/memory_frame_fixture.h"

namespace {

constexpr uint8_t kWriteFlash = 6, kReadFlash = 4, kSetLongAddress = 9;

struct WriteRequest {
    uint32_t address;
    uint16_t length;
    uint8_t flags;
};

class Transfer : public MemoryFrameTest {
protected:
    // Loads `image` (the loaded length is its size) into the flash image.
    void LoadFlash(const Bytes& image) {
        std::copy(image.begin(), image.end(), frame->FlashBuf.begin());
        frame->FlashDataLen = static_cast<int>(image.size());
    }
    // Block writes as they went over the bus, with the address of the set
    // long address request before each.
    std::vector<WriteRequest> Writes() const {
        std::vector<WriteRequest> out;
        uint32_t longAddress = 0;
        for (const Packet& p : Requests()) {
            if (p[1] == kSetLongAddress) longAddress = p[2] | p[3] << 8 | p[4] << 16 | p[5] << 24;
            if (p[1] == kWriteFlash) {
                EXPECT_EQ(longAddress & 0xFFFF, static_cast<uint32_t>(p[2] | p[3] << 8));
                out.push_back({longAddress, static_cast<uint16_t>(p[6] | p[7] << 8),
                               static_cast<uint8_t>(p[5] & 0x0F)});
            }
        }
        return out;
    }
    void WriteAndWait() {
        ASSERT_TRUE(StartSession());
        ClearBus();
        ASSERT_EQ(frame->ChipWrite(USBASPFrm::FLASH), 1);
        ASSERT_TRUE(WaitForTransfer());
        ASSERT_FALSE(frame->Transfer->record().failed);
        EXPECT_EQ(Gauge(), 100);
        EXPECT_EQ(Status(), "完成进度：100%");
    }
};

TEST_F(Transfer, SmallPagesSkipAllErasedBlocksAndCarryTheFlags) {
    // ATmega8: 64-byte pages. 300 bytes with an all-0xFF middle block.
    Bytes image = Pattern(300);
    std::fill(image.begin() + 128, image.begin() + 256, 0xFF);
    LoadFlash(image);
    WriteAndWait();
    const std::vector<WriteRequest> writes = Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].address, 0u);
    EXPECT_EQ(writes[0].length, 128);
    EXPECT_EQ(writes[0].flags, 1);
    EXPECT_EQ(writes[1].address, 256u);
    EXPECT_EQ(writes[1].length, 44);
    EXPECT_EQ(writes[1].flags, 2);
    const Bytes chip = bed->flash();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), chip.begin()));
}

// 256-byte pages: an erased half page is still sent, so the programmer's page
// counter never stops mid-page and no byte is lost.
TEST_F(Transfer, LargePagesWithHolesAndAnErasedLastBlockReachTheChipWhole) {
    for (const char* chip : {"ATmega128", "ATmega2560"}) {
        SCOPED_TRACE(chip);
        Use(chip);
        Bytes image = Pattern(1280, 3);
        std::fill(image.begin() + 128, image.begin() + 256, 0xFF);  // hole in page 0
        std::fill(image.begin() + 512, image.begin() + 768, 0xFF);  // a whole erased page
        std::fill(image.begin() + 1152, image.end(), 0xFF);         // last block erased
        LoadFlash(image);
        WriteAndWait();
        const Bytes flash = bed->flash();
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
        const std::vector<WriteRequest> writes = Writes();
        for (const WriteRequest& w : writes) EXPECT_NE(w.address, 512u) << "erased page sent";
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back().address, 1152u);
        EXPECT_EQ(writes.back().flags & 2, 2);
    }
}

// Every 256 KB chip: the ATmega2560, the ATmega2561 and the RF megas.
TEST_F(Transfer, SparseImageAboveOneHundredTwentyEightKilobytesUsesLongAddresses) {
    for (const char* chip : {"ATmega2560", "ATmega2561", "ATmega256RFR2", "ATmega2564RFR2"}) {
        SCOPED_TRACE(chip);
        Use(chip);
        frame->FlashBuf.assign(frame->FlashBuf.size(), 0xFF);
        const Bytes boot = Pattern(512, 5);
        std::copy(boot.begin(), boot.end(), frame->FlashBuf.begin() + 0x3E000);
        frame->FlashDataLen = 0x3E000 + 512;
        WriteAndWait();
        const std::vector<WriteRequest> writes = Writes();
        ASSERT_EQ(writes.size(), 4u);
        EXPECT_EQ(writes[0].address, 0x3E000u);
        EXPECT_EQ(writes[0].flags, 1);
        EXPECT_EQ(writes[3].flags, 2);
        const Bytes flash = bed->flash();
        EXPECT_TRUE(std::equal(boot.begin(), boot.end(), flash.begin() + 0x3E000));
        EXPECT_EQ(flash[0x3DFFF], 0xFF);
    }
}

TEST_F(Transfer, VerifyReadsTheLoadedLengthInBlocksAndJudgesTheWholeMemory) {
    const Bytes image = Pattern(1000, 11);
    bed->setFlash(0, image);
    LoadFlash(image);
    ClearBus();
    ASSERT_EQ(frame->ChipVerify(USBASPFrm::FLASH), 1);
    ASSERT_TRUE(WaitForTransfer());
    std::vector<std::pair<uint32_t, int>> reads;  // address, length
    for (const Packet& p : Requests())
        if (p[1] == kReadFlash)
            reads.push_back({static_cast<uint32_t>(p[2] | p[3] << 8), p[6] | p[7] << 8});
    ASSERT_EQ(reads.size(), 8u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(reads[i], std::make_pair(static_cast<uint32_t>(128 * i), 128)) << i;
    EXPECT_EQ(reads[7], std::make_pair(uint32_t{896}, 104));
    EXPECT_EQ(lorvane::VerifyFailureText(*frame, 0), wxString());

    // Beyond the loaded length the chip's bytes are not read: still equal.
    bed->setFlash(2000, {0x00});
    ASSERT_EQ(frame->ChipVerify(USBASPFrm::FLASH), 1);
    ASSERT_TRUE(WaitForTransfer());
    EXPECT_EQ(lorvane::VerifyFailureText(*frame, 0), wxString());
}

TEST_F(Transfer, VerifyNamesTheFirstDifferenceAndBlankCheckSeesIt) {
    Bytes image(0x20, 0x0C);
    LoadFlash(image);
    image[0x12] = 0xFF;
    bed->setFlash(0, image);
    ASSERT_EQ(frame->ChipVerify(USBASPFrm::FLASH), 1);
    ASSERT_TRUE(WaitForTransfer());
    EXPECT_EQ(U8(lorvane::VerifyFailureText(*frame, 0)),
              "校验Flash在地址0x0012处失败，原值0x0C，写入值0xFF");

    ASSERT_EQ(frame->ChipCheckBlank(USBASPFrm::FLASH), 1);
    ASSERT_TRUE(WaitForTransfer());
    EXPECT_FALSE(lorvane::MemoryIsBlank(*frame, 0));
    bed->replaceChip("ATmega8");
    ASSERT_EQ(frame->ChipCheckBlank(USBASPFrm::EEPROM), 1);
    ASSERT_TRUE(WaitForTransfer());
    EXPECT_TRUE(lorvane::MemoryIsBlank(*frame, 1));
}

TEST_F(Transfer, ReadBackShowsTheChipWhileTheImageKeepsTheFile) {
    LoadFlash({0x01, 0x02});
    bed->setFlash(0, {0xAB, 0xCD});
    ASSERT_EQ(frame->ReadTarget(USBASPFrm::FLASH), 1);
    ASSERT_TRUE(WaitForTransfer());
    lorvane::ShowReadBack(*frame, 0);
    EXPECT_EQ(Cell(frame->WxGridFlash, 0, 0), "AB");
    EXPECT_EQ(Cell(frame->WxGridFlash, 0, 1), "CD");
    EXPECT_EQ(frame->FlashBuf[0], 0x01);
    EXPECT_EQ(frame->FlashDataLen, 2);
    EXPECT_EQ(frame->FlashReadBuf.size(), 8192u);
}

// A fault in the middle ends the worker: it records where, the gauge stays
// below 100, nothing hangs.
TEST_F(Transfer, AFaultInTheMiddleEndsTheWorkerAndRecordsWhere) {
    for (int fault = 0; fault < 2; ++fault) {
        SCOPED_TRACE(fault == 0 ? "unplug" : "timeout");
        bed->plug();
        LoadFlash(Pattern(2048, 13));
        ASSERT_TRUE(StartSession());
        ClearBus();
        frame->SetProgress(0);
        // Request 11 is the write of the sixth block (set long address first).
        if (fault == 0)
            bed->unplugAfter(10);
        else
            bed->timeoutAt(12);
        ASSERT_EQ(frame->ChipWrite(USBASPFrm::FLASH), 1);
        ASSERT_TRUE(WaitForTransfer(20000));
        const lorvane::TransferRecord r = frame->Transfer->record();
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.failedAddress, 5u * 128);
        EXPECT_EQ(r.memory, 0);
        YieldFor(50);
        EXPECT_LT(Gauge(), 100);
        bed->unplugAfter(0);
        bed->timeoutAt(0);
    }
}

// While a transfer runs, nothing else gets the programmer or the image.
TEST_F(Transfer, WhileATransferRunsOtherUsersAreRefused) {
    bed->setRealTimeouts(true);
    LoadFlash(Pattern(1024, 17));
    ASSERT_TRUE(StartSession());
    ClearBus();
    bed->timeoutAt(4);  // the worker waits out a 5 s timeout on its second block
    ASSERT_EQ(frame->ChipWrite(USBASPFrm::FLASH), 1);
    ASSERT_TRUE(PumpUntil([this] { return bed->counters().vendorRequests >= 3; }, 5000));
    const size_t seen = Requests().size();

    Click(frame->WxBtnReadID);
    EXPECT_EQ(Status(), "正在操作芯片，完成后才能进行此操作");
    EXPECT_EQ(frame->ChipWrite(USBASPFrm::FLASH), 0);
    EXPECT_EQ(frame->ChipVerify(USBASPFrm::EEPROM), 0);
    const int m128 = frame->WxChoice1->FindString(wxS("ATmega128"));
    Choose(frame->WxChoice1, m128);
    EXPECT_EQ(U8(frame->DeviceName), "ATmega8");
    frame->FileDir = wxString::FromUTF8(WorkDir().c_str());
    frame->FileName = wxS("x.bin");
    frame->FileExt = wxS("BIN");
    WriteFile("x.bin", {0});
    frame->OpenFile(USBASPFrm::FLASH);
    EXPECT_EQ(frame->FlashDataLen, 1024);
    EXPECT_EQ(Requests().size(), seen) << "a refused operation reached the programmer";
    EXPECT_TRUE(dialogs.shown.empty());

    ASSERT_TRUE(WaitForTransfer(20000));
    bed->setRealTimeouts(false);
}

TEST_F(Transfer, ClosingTheWindowMidTransferStopsTheWorkerBetweenBlocks) {
    Use("ATmega2560");
    std::fill(frame->FlashBuf.begin(), frame->FlashBuf.end(), 0x5A);
    frame->FlashDataLen = static_cast<int>(frame->FlashBuf.size());
    ASSERT_TRUE(StartSession());
    ClearBus();
    ASSERT_EQ(frame->ChipWrite(USBASPFrm::FLASH), 1);
    const std::shared_ptr<lorvane::TransferMonitor> monitor = frame->Transfer;
    ASSERT_TRUE(PumpUntil([this] { return bed->counters().vendorRequests >= 20; }, 5000));
    DestroyFrame();
    EXPECT_FALSE(FrameAlive());
    // The window waited for the worker: it has ended and sends nothing more.
    EXPECT_TRUE(monitor->record().finished);
    const size_t afterClose = bed->vendorLog().size();
    wxMilliSleep(100);
    EXPECT_EQ(bed->vendorLog().size(), afterClose) << "the worker went on after the window closed";
}

}  // namespace
