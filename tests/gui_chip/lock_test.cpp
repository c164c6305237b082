// The lock byte through the window in each class's instruction form, as it
// lands in the virtual chip and reads back.
#include "platform/tone_recorder.h"
#include "tests/gui_chip/chip_frame_fixture.h"

namespace {

using lorvane::IspBytes;

std::vector<IspBytes> LockCommands(const std::vector<IspBytes>& all) {
    std::vector<IspBytes> out;
    for (const IspBytes& c : all) {
        const bool read = (c[0] == 0x58 && c[1] == 0x00) || c[0] == 0x24;
        const bool write = c[0] == 0xAC && c[1] != 0x53 && (c[1] & 0xE0) != 0x80 && c[1] != 0xA0 &&
                           c[1] != 0xA8 && c[1] != 0xA4;
        if (read || write) out.push_back(c);
    }
    return out;
}

struct LockCase {
    const char* device;  // and the chip on the cable
    uint8_t toWrite;
    IspBytes writeCommand;
    uint8_t chipLockBits;  // the chip's lock byte afterwards, masked as below
    uint8_t chipMask;
    IspBytes readCommand;
    uint8_t readBack;
};

void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.device;
}

class LockForm : public ChipFrameTest, public ::testing::WithParamInterface<LockCase> {
protected:
    void SetUp() override {
        ChipFrameTest::SetUp();
        Use(GetParam().device);
        Toggle(frame->WxChkSound, true);
    }
};

TEST_P(LockForm, WriteLandsInTheChipAndReadsBack) {
    const LockCase& c = GetParam();
    frame->LockValue = c.toWrite;
    Click(frame->WxBtnWriteLockBit);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Status(), "写锁定位成功!");
    EXPECT_EQ(LockCommands(IspCommands()), std::vector<IspBytes>{c.writeCommand});
    EXPECT_EQ(bed->lockByte() & c.chipMask, c.chipLockBits);
    EXPECT_EQ(frame->LockValue, c.toWrite);  // the frame's byte is not changed by a write
    EXPECT_FALSE(LastRequestIsDisconnect());
    EXPECT_EQ(Tones(), Signal(2));

    frame->LockValue = 0x5A;
    ClearBus();
    Click(frame->WxBtnReadLockBit);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(LockCommands(IspCommands()), std::vector<IspBytes>{c.readCommand});
    EXPECT_EQ(frame->LockValue, c.readBack);
    EXPECT_EQ(U8(frame->WxStaLockBit->GetLabel()),
              U8(wxString::Format(wxS("锁定位：%02X"), c.readBack)));
    EXPECT_EQ(Status(), "读锁定位成功!");
    EXPECT_TRUE(LastRequestIsDisconnect());
    std::vector<Tone> both = Signal(2);
    both.push_back({2489, 100});
    EXPECT_EQ(Tones(), both);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, LockForm,
    ::testing::Values(
        // MEGA: the value in the fourth byte, read back as it is
        LockCase{
            "ATmega8", 0xFC, {0xAC, 0xE0, 0x00, 0xFC}, 0x3C, 0x3F, {0x58, 0x00, 0x00, 0x00}, 0xFC},
        LockCase{
            "ATtiny85", 0xFE, {0xAC, 0xE0, 0x00, 0xFE}, 0x02, 0x03, {0x58, 0x00, 0x00, 0x00}, 0xFE},
        // S51: the value whole in the second byte; LB1 and LB2 programmed
        LockCase{
            "AT89S52", 0xFC, {0xAC, 0xFC, 0x00, 0x00}, 0x04, 0x07, {0x24, 0x00, 0x00, 0x00}, 0xFC},
        LockCase{
            "AT89S52", 0xFE, {0xAC, 0xFE, 0x00, 0x00}, 0x06, 0x07, {0x24, 0x00, 0x00, 0x00}, 0xFE},
        // the ATtiny26 decodes the MEGA form too: its lock bits sit in the fourth byte
        LockCase{"ATtiny26",
                 0xFE,
                 {0xAC, 0xE0, 0x00, 0xFE},
                 0x02,
                 0x03,
                 {0x58, 0x00, 0x00, 0x00},
                 0xFE}),
    [](const auto& info) {
        return std::string(info.param.device) + "_" + std::to_string(info.param.toWrite);
    });

class ShippedATtiny26 : public ChipFrameTest {};

// A lock byte whose lock bits are all 1 locks nothing: no write, and no
// success text that would claim a locked chip.
TEST_F(ShippedATtiny26, LockFFLeavesTheChipUnlockedAndSaysSo) {
    Use("ATtiny26");
    for (const int value : {0xFF, 0x3F}) {
        frame->LockValue = value;
        Click(frame->WxBtnWriteLockBit);
        EXPECT_EQ(Status(), U8(wxString::Format(wxS("锁定位为%02X，未锁定任何内容"), value)));
        EXPECT_EQ(bed->lockByte() & 0x03, 0x03);
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// An ATtiny13 takes the MEGA form but has only LB2 and LB1: a byte that
// programs only bits it does not have locks nothing and is not written.
TEST_F(ShippedATtiny26, AnATtiny13HasOnlyItsTwoLockBits) {
    Use("ATtiny13");
    ASSERT_EQ(frame->LockBitMask, 0x03);
    frame->LockValue = 0xF7;  // BLB02 only
    Click(frame->WxBtnWriteLockBit);
    EXPECT_EQ(Status(), "锁定位为F7，未锁定任何内容");
    EXPECT_EQ(bed->lockByte() & 0x03, 0x03);
    frame->LockValue = 0xFE;  // LB1
    Click(frame->WxBtnWriteLockBit);
    EXPECT_EQ(Status(), "写锁定位成功!");
    EXPECT_EQ(bed->lockByte() & 0x03, 0x02);
}

// No shipped chip takes the TINY form (lock bits in bits 2..1 of the second
// byte); the first ATtinys do. A device file of that class drives a virtual
// ATtiny12, which decodes the lock instructions as the real one does.
class TinyForm : public ChipFrameTest {
protected:
    std::string BedChip() const override { return "ATtiny12"; }
    std::string DeviceOnList() const override { return "ATtiny12"; }
    std::string DeviceXmlText() const override {
        return "<devices><class><type name=\"TINY\">"
               "<IC name=\"ATtiny12\" ID=\"1E9005\" FlashSize=\"1024\" FlashPageSize=\"0\" "
               "EEPROMSize=\"64\" EEPROMPageSize=\"0\" "
               "FUSEL=\"BODLEVEL|BODEN|SPIEN|RSTDISBL|CKSEL3|CKSEL2|CKSEL1|CKSEL0\" "
               "FUSEH=\"NA|NA|NA|NA|NA|NA|NA|NA\" FUSEEXT=\"NA|NA|NA|NA|NA|NA|NA|NA\" "
               "FUSEDefault=\"52FFFF\" FUSEEnableMask=\"FF0000\" ClockCali=\"1.2M|NA|NA|NA\"/>"
               "</type></class></devices>";
    }
};

TEST_F(TinyForm, LockBitsTravelInBitsTwoAndOneOfTheSecondByteAndLandInTheChip) {
    ASSERT_EQ(frame->ChipClass, 1);
    struct Case {
        uint8_t value;       // LockValue
        uint8_t secondByte;  // of AC c1 00 00
        uint8_t lockBits;    // LB2 LB1 in the chip afterwards
    };
    for (const Case& k : {Case{0xFF, 0xFF, 0x03}, Case{0xFE, 0xFD, 0x02}, Case{0xFD, 0xFB, 0x01},
                          Case{0xFC, 0xF9, 0x00}}) {
        bed->replaceChip("ATtiny12");
        ClearBus();
        frame->LockValue = k.value;
        ASSERT_EQ(frame->ReadID(), 1);
        EXPECT_TRUE(frame->WriteLockBit());
        EXPECT_EQ(LockCommands(IspCommands()),
                  (std::vector<IspBytes>{{0xAC, k.secondByte, 0x00, 0x00}}))
            << int(k.value);
        EXPECT_EQ(bed->lockByte() & 0x03, k.lockBits) << int(k.value);
        EXPECT_EQ(frame->LockValue, k.value);
    }
}

TEST_F(TinyForm, ReadMovesTheReplyDownByOneBit) {
    // Unlocked, the chip answers 0xFF in the last byte; with LB1 programmed, 0xFD.
    for (const auto& [lock, shown] : {std::pair<uint8_t, const char*>{0xFF, "7F"}, {0xFE, "7E"}}) {
        bed->setLockByte(lock);
        ClearBus();
        Click(frame->WxBtnReadLockBit);
        EXPECT_EQ(LockCommands(IspCommands()), (std::vector<IspBytes>{{0x58, 0x00, 0x00, 0x00}}));
        EXPECT_EQ(U8(frame->WxStaLockBit->GetLabel()), std::string("锁定位：") + shown);
        EXPECT_EQ(Status(), "读锁定位成功!");
    }
}

// A fast ATmega8: signature check five requests, session two, then the lock exchange.
class LockFault : public ChipFrameTest {
protected:
    void SetUp() override {
        ChipFrameTest::SetUp();
        FastATmega8();
        Toggle(frame->WxChkSound, true);
        bed->setLockByte(0xFC);
    }
    static constexpr int kLockRequest = kReadIdRequests + kSessionRequests + 1;
};

TEST_F(LockFault, LostLockReadIsAnErrorNotALockByteOfZero) {
    bed->timeoutAt(kLockRequest);
    dialogs.Answer(wxID_OK);
    frame->LockValue = 0xFF;
    Click(frame->WxBtnReadLockBit);
    ASSERT_EQ(Messages(), std::vector<std::string>{"读锁定位出错！"});
    EXPECT_EQ(dialogs.shown[0].caption, "出错了！");
    EXPECT_EQ(frame->LockValue, 0xFF);
    EXPECT_NE(Status(), "读锁定位成功!");
    EXPECT_TRUE(Tones().empty());
}

TEST_F(LockFault, ShortLockReadIsAnError) {
    bed->shortReplyAt(kLockRequest);
    dialogs.Answer(wxID_OK);
    frame->LockValue = 0xFF;
    Click(frame->WxBtnReadLockBit);
    ASSERT_EQ(Messages(), std::vector<std::string>{"读锁定位出错！"});
    EXPECT_EQ(frame->LockValue, 0xFF);
    EXPECT_TRUE(LastRequestIsDisconnect());
}

// The reply of the write was lost, the programmer is still there: the lock
// byte is read back and the window shows what the chip holds.
TEST_F(LockFault, LostLockWriteIsAnErrorAndStillSignalled) {
    bed->setLockByte(0xFF);
    bed->timeoutAt(kLockRequest);
    dialogs.Answer(wxID_OK);
    frame->LockValue = 0xFC;
    Click(frame->WxBtnWriteLockBit);
    const uint8_t onChip = bed->lockByte();
    ASSERT_EQ(Messages(), std::vector<std::string>{"写锁定位出错！\n已从芯片读回锁定位：" +
                                                   U8(wxString::Format(wxS("%02X"), onChip)) +
                                                   "。窗口显示的是芯片中的值。"});
    EXPECT_EQ(frame->LockValue, onChip);
    EXPECT_EQ(U8(frame->WxStaLockBit->GetLabel()),
              U8(wxString::Format(wxS("锁定位：%02X"), onChip)));
    EXPECT_EQ(Status(), "写锁定位失败，窗口显示芯片中读回的锁定位");
    EXPECT_TRUE(LastRequestIsDisconnect());
    EXPECT_EQ(Tones(), Signal(2));
}

// The programmer gone with the write: nothing can be read back, the shown
// byte is said not to be on the chip and the lost programmer is named.
TEST_F(LockFault, ALockWriteCutOffByALostProgrammerSaysSo) {
    bed->setLockByte(0xFF);
    bed->unplugAfter(kLockRequest - 1);
    dialogs.Answer(wxID_OK);
    frame->LockValue = 0xFC;
    Click(frame->WxBtnWriteLockBit);
    bed->plug();
    EXPECT_EQ(bed->lockByte(), 0xFF);
    ASSERT_EQ(Messages(),
              std::vector<std::string>{"编程器连接中断：写锁定位出错！\n无法读回芯片中的锁定位："
                                       "窗口显示的锁定位（FC）未写入芯片，芯片中的锁定位未知。"});
    EXPECT_EQ(Status(), "编程器连接中断：写锁定位失败：窗口显示的锁定位未写入芯片，芯片中的值未知");
}

TEST_F(LockFault, LockWriteWaitsForTheChip) {
    frame->LockValue = 0xFC;
    EXPECT_TRUE(frame->ReadID() == 1);
    lorvane::ToneRecorder sounds;
    EXPECT_TRUE(frame->WriteLockBit());
    using lorvane::SoundEvent;
    EXPECT_EQ(sounds.Events(),
              (std::vector<SoundEvent>{SoundEvent::Pause(10), SoundEvent::Pause(16)}));
}

// Devices without a lock form: a class other than TINY, MEGA and S51, and no class at all.
class UnknownClass : public ChipFrameTest, public ::testing::WithParamInterface<int> {
protected:
    std::string DeviceOnList() const override { return "ODD8"; }
    std::string DeviceXmlText() const override {
        return "<devices><class><type name=\"AVR8X\">"
               "<IC name=\"ODD8\" ID=\"1E9307\" FlashSize=\"8192\" FlashPageSize=\"64\" "
               "EEPROMSize=\"512\" EEPROMPageSize=\"4\"/></type></class></devices>";
    }
    void SetUp() override {
        ChipFrameTest::SetUp();
        frame->ChipClass = static_cast<uint8_t>(GetParam());
        FastATmega8();
        Toggle(frame->WxChkSound, true);
    }
    // After the signature check nothing more went out.
    void ExpectOnlyTheSignatureCheck() {
        EXPECT_EQ(Requests().size(), static_cast<size_t>(kReadIdRequests));
        EXPECT_TRUE(LockCommands(IspCommands()).empty());
    }
};

TEST_P(UnknownClass, LockWriteOnlySetsTheStatusThenSignals) {
    Click(frame->WxBtnWriteLockBit);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Status(), "未知MCU类型，操作无效！");
    ExpectOnlyTheSignatureCheck();
    EXPECT_EQ(Tones(), Signal(2));
    EXPECT_EQ(bed->lockByte(), 0xFF);
}

TEST_P(UnknownClass, LockReadOnlySetsTheStatus) {
    Click(frame->WxBtnReadLockBit);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Status(), "未知MCU类型，操作无效！");
    ExpectOnlyTheSignatureCheck();
    EXPECT_TRUE(Tones().empty());
}

INSTANTIATE_TEST_SUITE_P(Classes, UnknownClass, ::testing::Values(0, 255));

}  // namespace
