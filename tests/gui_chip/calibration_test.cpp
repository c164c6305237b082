// The calibration bytes read into the four fields of the box "时钟校正".
#include "tests/gui_chip/chip_frame_fixture.h"

namespace {

class Calibration : public ChipFrameTest {
protected:
    void SetUp() override {
        ChipFrameTest::SetUp();
        FastATmega8();
        Toggle(frame->WxChkSound, true);
        bed->setCalibration({0x0A, 0x8B, 0x5C, 0xF0});
    }
    std::vector<std::string> Fields() const {
        return {U8(frame->WxEdit_1M_Cali->GetValue()), U8(frame->WxEdit_2M_Cali->GetValue()),
                U8(frame->WxEdit_4M_Cali->GetValue()), U8(frame->WxEdit_8M_Cali->GetValue())};
    }
};

TEST_F(Calibration, FourBytesAppearInTheFieldsAsTwoHexDigits) {
    frame->WxRadClockCali3->SetValue(true);
    Click(frame->WxBtnReadClock);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Fields(), (std::vector<std::string>{"0A", "8B", "5C", "F0"}));
    EXPECT_EQ(Status(), "读时钟校准字成功!");
    EXPECT_TRUE(LastRequestIsDisconnect());
    EXPECT_EQ(Tones(), Signal(1));
    const auto isp = IspCommands();
    ASSERT_GE(isp.size(), 4u);
    const std::vector<lorvane::IspBytes> reads(isp.end() - 4, isp.end());
    EXPECT_EQ(reads, (std::vector<lorvane::IspBytes>{{0x38, 0x00, 0x00, 0x00},
                                                     {0x38, 0x00, 0x01, 0x00},
                                                     {0x38, 0x00, 0x02, 0x00},
                                                     {0x38, 0x00, 0x03, 0x00}}));
    EXPECT_TRUE(frame->WxRadClockCali3->GetValue());  // the choice is not touched
}

struct LostCalibrationByte {
    const char* name;
    bool shortReply;  // else a timeout
    int index;        // calibration byte 0..3
};

void PrintTo(const LostCalibrationByte& c, std::ostream* os) {
    *os << c.name;
}

class LostCalibration : public Calibration,
                        public ::testing::WithParamInterface<LostCalibrationByte> {};

// A calibration byte that did not come back whole is an error, also byte 0,
// whose command carries the expected echo 00 in its own third byte (it used
// to show "00" with "读时钟校准字成功!").
TEST_P(LostCalibration, IsReportedAndTheFieldsStay) {
    // signature check, session, then the calibration reads
    const int request = kReadIdRequests + kSessionRequests + 1 + GetParam().index;
    if (GetParam().shortReply)
        bed->shortReplyAt(request);
    else
        bed->timeoutAt(request);
    dialogs.Answer(wxID_OK);
    const auto before = Fields();
    Click(frame->WxBtnReadClock);
    ASSERT_EQ(Messages(), std::vector<std::string>{"读校准字节出错！"});
    EXPECT_EQ(dialogs.shown[0].caption, "出错了！");
    EXPECT_TRUE(HasErrorIcon(dialogs.shown[0].style));
    EXPECT_EQ(Fields(), before);
    EXPECT_NE(Status(), "读时钟校准字成功!");
    // A timeout closes the handle, so the disconnect after it reaches nothing.
    if (GetParam().shortReply) {
        EXPECT_TRUE(LastRequestIsDisconnect());
    }
    EXPECT_TRUE(Tones().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, LostCalibration,
                         ::testing::Values(LostCalibrationByte{"Byte1TimesOut", false, 1},
                                           LostCalibrationByte{"Byte0Short", true, 0},
                                           LostCalibrationByte{"Byte3Short", true, 3}));

TEST_F(Calibration, NoChipStopsAtTheGate) {
    bed->setChipConnected(false);
    dialogs.Answer(wxID_OK);
    const auto before = Fields();
    Click(frame->WxBtnReadClock);
    EXPECT_EQ(Messages(), std::vector<std::string>{"进入编程模式失败！"});
    EXPECT_EQ(Fields(), before);
    EXPECT_FALSE(LastRequestIsDisconnect());  // the gate sends nothing more
}

}  // namespace
