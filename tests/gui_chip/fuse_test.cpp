// Fuse bytes read from and written to the virtual chip through the window,
// for a MEGA, a TINY and an S51 device; only the bytes the device has travel.
#include <functional>

#include "frame/control_ids.h"
#include "platform/tone_recorder.h"
#include "tests/gui_chip/chip_frame_fixture.h"

namespace {

using lorvane::IspBytes;

std::vector<IspBytes> FuseCommands(const std::vector<IspBytes>& all) {
    std::vector<IspBytes> out;
    for (const IspBytes& c : all) {
        const bool read = c[0] == 0x50 || (c[0] == 0x58 && c[1] == 0x08);
        const bool write = c[0] == 0xAC && (c[1] == 0xA0 || c[1] == 0xA8 || c[1] == 0xA4);
        if (read || write) out.push_back(c);
    }
    return out;
}

// The frame's word before a read: bytes the device lacks must keep it.
constexpr uint32_t kBefore = 0x5A5A5A;

struct FuseCase {
    const char* device;  // and the chip on the cable
    std::array<uint8_t, 3> onChip;
    uint32_t afterRead;  // the frame's word after reading onChip over kBefore
    // the value labels after that read; a byte the device lacks shows "--"
    const char* lowLabel;
    const char* highLabel;
    const char* extLabel;
    uint32_t toWrite;
    std::array<uint8_t, 3> chipAfterWrite;
    uint32_t afterReadBack;  // the word after reading chipAfterWrite over kBefore
    std::vector<IspBytes> readCommands;
    std::vector<IspBytes> writeCommands;
};

void PrintTo(const FuseCase& c, std::ostream* os) {
    *os << c.device;
}

class FuseRoundTrip : public ChipFrameTest, public ::testing::WithParamInterface<FuseCase> {
protected:
    void SetUp() override {
        ChipFrameTest::SetUp();
        Use(GetParam().device);
    }
    // The label's expected text: the given one, or the one it had before.
    static std::string LabelAfter(const char* expected, const std::string& before) {
        return expected != nullptr ? std::string(expected) : before;
    }
};

TEST_P(FuseRoundTrip, ReadShowsTheChipsBytes) {
    const FuseCase& c = GetParam();
    bed->setFuses(c.onChip);
    frame->FuseValue = kBefore;
    frame->RefreshFuse();  // the window shows the word it holds
    const std::string low = U8(frame->WxStaticText4->GetLabel());
    const std::string high = U8(frame->WxStaticText5->GetLabel());
    const std::string ext = U8(frame->WxStaticText6->GetLabel());
    Click(frame->WxBtnReadFuse);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(frame->FuseValue, c.afterRead);
    EXPECT_EQ(FuseCommands(IspCommands()), c.readCommands);
    EXPECT_EQ(Status(), "读熔丝位成功!");
    EXPECT_TRUE(LastRequestIsDisconnect());
    EXPECT_EQ(U8(frame->WxStaticText4->GetLabel()), LabelAfter(c.lowLabel, low));
    EXPECT_EQ(U8(frame->WxStaticText5->GetLabel()), LabelAfter(c.highLabel, high));
    EXPECT_EQ(U8(frame->WxStaticText6->GetLabel()), LabelAfter(c.extLabel, ext));
}

TEST_P(FuseRoundTrip, WrittenBytesLandInTheChipAndReadBack) {
    const FuseCase& c = GetParam();
    frame->FuseValue = c.toWrite;
    Click(frame->WxBtnWriteFuse);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Status(), "写熔丝位成功!");
    // the chip's own bytes are read first: the question before a risky
    // write judges the chip on the cable; and read again after the write,
    // since a chip whose lock bits forbid it answers the write all the same
    std::vector<IspBytes> sent = c.readCommands;
    sent.insert(sent.end(), c.writeCommands.begin(), c.writeCommands.end());
    sent.insert(sent.end(), c.readCommands.begin(), c.readCommands.end());
    EXPECT_EQ(FuseCommands(IspCommands()), sent);
    EXPECT_EQ(bed->fuses(), c.chipAfterWrite);
    EXPECT_FALSE(LastRequestIsDisconnect());  // the chip stays in programming mode
    EXPECT_EQ(frame->FuseValue, c.toWrite);

    frame->FuseValue = kBefore;
    ClickTool(ID_WXTBREADFUSE);
    EXPECT_EQ(Status(), "读熔丝位成功!");
    EXPECT_EQ(frame->FuseValue, c.afterReadBack);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, FuseRoundTrip,
    ::testing::Values(
        FuseCase{"ATmega8",
                 {0xE4, 0xC9, 0xFF},
                 0xE4C95A,
                 "低位值：E4",
                 "高位值：C9",
                 "扩展熔丝位：--",
                 0xE4D1FF,
                 {0xE4, 0xD1, 0xFF},
                 0xE4D15A,
                 {{0x50, 0x00, 0x00, 0x00}, {0x58, 0x08, 0x00, 0x00}},
                 {{0xAC, 0xA0, 0x00, 0xE4}, {0xAC, 0xA8, 0x00, 0xD1}}},
        FuseCase{"ATtiny85",
                 {0xE2, 0xD7, 0xFE},
                 0xE2D7FE,
                 "低位值：E2",
                 "高位值：D7",
                 "扩展熔丝位：FE",
                 0xE2DFFE,
                 {0xE2, 0xDF, 0xFE},
                 0xE2DFFE,
                 {{0x50, 0x00, 0x00, 0x00}, {0x58, 0x08, 0x00, 0x00}, {0x50, 0x08, 0x00, 0x00}},
                 {{0xAC, 0xA0, 0x00, 0xE2}, {0xAC, 0xA8, 0x00, 0xDF}, {0xAC, 0xA4, 0x00, 0xFE}}},
        FuseCase{"ATtiny26",
                 {0xE3, 0xF3, 0xFF},
                 0xE3F35A,
                 "低位值：E3",
                 "高位值：F3",
                 "扩展熔丝位：--",
                 0xE4F3FF,
                 {0xE4, 0xF3, 0xFF},
                 0xE4F35A,
                 {{0x50, 0x00, 0x00, 0x00}, {0x58, 0x08, 0x00, 0x00}},
                 {{0xAC, 0xA0, 0x00, 0xE4}, {0xAC, 0xA8, 0x00, 0xF3}}}),
    [](const auto& info) { return std::string(info.param.device); });

// An AT89S52 has no fuse bytes: the buttons, the tools and a run's fuse
// step say so, send nothing and never claim a read or a write.
class NoFuseBytes : public ChipFrameTest {
protected:
    std::string BedChip() const override { return "AT89S52"; }
    std::string DeviceOnList() const override { return "AT89S52"; }
};

TEST_F(NoFuseBytes, ButtonsAndToolsSayTheChipHasNone) {
    const std::string none = "AT89S52没有熔丝位，未读写熔丝位。";
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"read button", [this] { Click(frame->WxBtnReadFuse); }},
        {"read tool", [this] { ClickTool(ID_WXTBREADFUSE); }},
        {"write button", [this] { Click(frame->WxBtnWriteFuse); }},
        {"write tool", [this] { ClickTool(ID_WXTBWRITEFUSE); }},
    };
    const auto before = bed->fuses();
    for (const auto& a : actions) {
        SCOPED_TRACE(a.first);
        ClearBus();
        dialogs.shown.clear();
        frame->FuseValue = 0x123456;
        dialogs.Answer(wxID_OK);
        a.second();
        ASSERT_EQ(Messages(), std::vector<std::string>{none});
        EXPECT_TRUE(HasInfoIcon(dialogs.shown[0].style));
        EXPECT_EQ(Status(), none);
        EXPECT_TRUE(Requests().empty());  // not even a signature check
        EXPECT_EQ(bed->fuses(), before);
        EXPECT_EQ(frame->FuseValue, 0x123456u);
    }
    // the operation a run's fuse step calls fails with the same words
    ClearBus();
    EXPECT_FALSE(frame->WriteFuseBit());
    EXPECT_FALSE(frame->ReadFuse());
    EXPECT_EQ(Status(), none);
    EXPECT_TRUE(Requests().empty());
}

// A fast ATmega8: the signature check takes five requests, the session two,
// then come the fuse bytes, low first.
class FuseFault : public ChipFrameTest {
protected:
    void SetUp() override {
        ChipFrameTest::SetUp();
        FastATmega8();
        Toggle(frame->WxChkSound, true);
    }
    static constexpr int kLowByte = kReadIdRequests + kSessionRequests + 1;
    // A write reads the chip's two bytes before it sends its own.
    static constexpr int kLowWrite = kLowByte + 2;
};

struct ReadFault {
    const char* what;
    std::function<void(lorvane::emu::TestBed&)> inject;
    const char* message;
    bool lowRead;
};

TEST_F(FuseFault, AFailedExchangeInAReadIsReportedNotPassedOffAsZero) {
    const ReadFault cases[] = {
        {"unplugged after the low byte", [](auto& b) { b.unplugAfter(kLowByte); },
         "编程器连接中断：读高位熔丝失败！", true},
        {"short reply for the high byte", [](auto& b) { b.shortReplyAt(kLowByte + 1); },
         "读高位熔丝失败！", true},
        {"high byte lost", [](auto& b) { b.timeoutAt(kLowByte + 1); }, "读高位熔丝失败！", true},
        {"low byte lost", [](auto& b) { b.timeoutAt(kLowByte); }, "读低位熔丝失败！", false},
        {"short reply for the low byte", [](auto& b) { b.shortReplyAt(kLowByte); },
         "读低位熔丝失败！", false},
    };
    for (const ReadFault& c : cases) {
        SCOPED_TRACE(c.what);
        bed->plug();
        bed->setFuses({0xE4, 0xC9, 0xFF});
        ClearBus();
        c.inject(*bed);
        frame->FuseValue = 0x11BBCC;
        frame->WxStaticText4->SetLabel(wxS("低位值：11"));
        frame->WxStaticText5->SetLabel(wxS("高位值：BB"));
        frame->WxStatusBar1->SetStatusText(wxEmptyString, 0);
        dialogs.shown.clear();
        dialogs.Answer(wxID_OK);
        const size_t tonesBefore = Tones().size();
        Click(frame->WxBtnReadFuse);
        ASSERT_EQ(Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(dialogs.shown[0].caption, "出错了！");
        EXPECT_NE(Status(), "读熔丝位成功!");
        EXPECT_EQ(frame->FuseValue, c.lowRead ? 0xE4BBCCu : 0x11BBCCu);
        EXPECT_EQ(U8(frame->WxStaticText4->GetLabel()), c.lowRead ? "低位值：E4" : "低位值：11");
        EXPECT_EQ(U8(frame->WxStaticText5->GetLabel()), "高位值：BB");
        // the single tone follows a failed read all the same
        const auto tones = Tones();
        EXPECT_EQ(std::vector<Tone>(tones.begin() + tonesBefore, tones.end()), Signal(1));
        bed->unplugAfter(0);
        bed->shortReplyAt(0);
        bed->timeoutAt(0);
    }
}

// "低位E4，高位D9" of the chip's two bytes.
std::string BytesText(const std::array<uint8_t, 3>& f) {
    return std::string(wxString::Format(wxS("低位%02X，高位%02X"), f[0], f[1]).utf8_str());
}

// The programmer still there after a failed exchange: the bytes are read
// back and the editor shows what the chip holds, not what was meant.
TEST_F(FuseFault, AFailedExchangeInAWriteStopsBeforeTheNextByte) {
    bed->shortReplyAt(kLowWrite + 1);
    dialogs.Answer(wxID_OK);
    frame->FuseValue = 0xE4D1FF;
    Click(frame->WxBtnWriteFuse);
    const auto onChip = bed->fuses();
    ASSERT_EQ(Messages(),
              std::vector<std::string>{"写高位熔丝失败！\n已从芯片读回熔丝位：" +
                                       BytesText(onChip) + "。窗口显示的是芯片中的值。"});
    EXPECT_EQ(frame->FuseValue >> 8, (uint32_t{onChip[0]} << 8) | onChip[1]);
    EXPECT_EQ(U8(frame->WxStaticText5->GetLabel()),
              U8(wxString::Format(wxS("高位值：%02X"), onChip[1])));
    EXPECT_EQ(Status(), "写熔丝位失败，窗口显示芯片中读回的熔丝位");
    EXPECT_TRUE(LastRequestIsDisconnect());
    EXPECT_EQ(Tones(), Signal(2));
}

TEST_F(FuseFault, LostLowByteWriteSendsNoOtherByte) {
    bed->timeoutAt(kLowWrite);
    dialogs.Answer(wxID_OK);
    frame->FuseValue = 0xE4D1FF;
    ClickTool(ID_WXTBWRITEFUSE);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("写低位熔丝失败！\n已从芯片读回熔丝位：", 0), 0u)
        << Messages()[0];
    // the two bytes read before, the low write, then the read-back
    EXPECT_EQ(FuseCommands(IspCommands()), (std::vector<IspBytes>{{0x50, 0x00, 0x00, 0x00},
                                                                  {0x58, 0x08, 0x00, 0x00},
                                                                  {0xAC, 0xA0, 0x00, 0xE4},
                                                                  {0x50, 0x00, 0x00, 0x00},
                                                                  {0x58, 0x08, 0x00, 0x00}}));
    EXPECT_EQ(bed->fuses()[1], 0xD9);
    EXPECT_EQ(frame->FuseValue, 0xE4D9FFu);  // what the chip holds
}

// The link drops after the low fuse went out and before the high one: the
// window names the lost programmer and says the shown bytes are not what
// the chip holds.
TEST_F(FuseFault, AWriteCutOffByALostProgrammerSaysWhatIsKnown) {
    bed->unplugAfter(kLowWrite);
    dialogs.Answer(wxID_OK);
    frame->FuseValue = 0xE3D1FF;  // the 4 MHz RC and CKOPT: nothing asked
    Click(frame->WxBtnWriteFuse);
    bed->plug();
    EXPECT_EQ(bed->fuses(), (std::array<uint8_t, 3>{0xE3, 0xD9, 0xFF}));  // half written
    ASSERT_EQ(Messages(), std::vector<std::string>{
                              "编程器连接中断：写高位熔丝失败！\n无法读回芯片中的熔丝位：窗口显示"
                              "的熔丝位（低位E3，高位D1）未写入芯片，芯片中的熔丝位未知。"});
    EXPECT_EQ(dialogs.shown[0].caption, "出错了！");
    EXPECT_EQ(Status(), "编程器连接中断：写熔丝位失败：窗口显示的熔丝位未写入芯片，芯片中的值未知");
    EXPECT_EQ(Tones(), Signal(2));
}

TEST_F(FuseFault, EachFuseWriteWaitsForTheChipBeforeTheNextInstruction) {
    lorvane::ToneRecorder sounds;
    frame->FuseValue = 0xE4D1FF;
    Click(frame->WxBtnWriteFuse);
    using lorvane::SoundEvent;
    // connect pauses of the signature check and of the write, then one wait per byte
    EXPECT_EQ(sounds.Events(),
              (std::vector<SoundEvent>{SoundEvent::Pause(10), SoundEvent::Pause(10),
                                       SoundEvent::Pause(16), SoundEvent::Pause(16),
                                       SoundEvent::Tone(2489, 100), SoundEvent::Pause(50),
                                       SoundEvent::Tone(2489, 50)}));
    EXPECT_EQ(bed->fuses(), (std::array<uint8_t, 3>{0xE4, 0xD1, 0xFF}));
}

struct StartFailure {
    const char* what;
    std::function<void(lorvane::emu::TestBed&)> inject;
    const char* message;
};

TEST_F(FuseFault, OperationsReportAFailedStartAndReleaseTheProgrammer) {
    const StartFailure starts[] = {
        {"no programmer", [](auto& b) { b.unplug(); }, "编程器未连接，请检查！"},
        {"no chip", [](auto& b) { b.setChipConnected(false); }, "进入编程模式失败！"},
    };
    const std::pair<const char*, std::function<bool(USBASPFrm&)>> operations[] = {
        {"ReadFuse", [](USBASPFrm& f) { return f.ReadFuse(); }},
        {"WriteFuseBit", [](USBASPFrm& f) { return f.WriteFuseBit(); }},
        {"WriteLockBit", [](USBASPFrm& f) { return f.WriteLockBit(); }},
    };
    for (const auto& op : operations) {
        for (const StartFailure& s : starts) {
            SCOPED_TRACE(std::string(op.first) + ", " + s.what);
            bed->plug();
            bed->setChipConnected(true);
            ClearBus();
            s.inject(*bed);
            frame->ClockOption = 5;
            dialogs.shown.clear();
            dialogs.Answer(wxID_OK);
            EXPECT_FALSE(op.second(*frame));
            EXPECT_EQ(Messages(), std::vector<std::string>{s.message});
            EXPECT_TRUE(FuseCommands(IspCommands()).empty());
            EXPECT_FALSE(bed->connected());
        }
    }
}

}  // namespace
