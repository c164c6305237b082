// The question before a fuse write that can shut the programmer out, on the
// real window and the virtual USBasp: which choices bring it, what No and
// Yes leave on the chip, and the choices that pass without it.
#include "frame/control_ids.h"
#include "tests/gui_chip/chip_frame_fixture.h"
#include "tests/gui_fuses/fuse_views.h"
#include "tests/gui_fuses/shipped_document.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;
using Fuses = std::array<uint8_t, 3>;

// Sets a bit box as a click of the user does.
void ClickBox(wxCheckBox* box, bool checked) {
    box->SetValue(checked);
    wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
    e.SetEventObject(box);
    e.SetInt(checked ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(e);
}

// Fuse writes (AC A0/A8/A4) among the ISP commands sent.
int FuseWrites(const std::vector<lorvane::IspBytes>& commands) {
    int n = 0;
    for (const lorvane::IspBytes& c : commands)
        if (c[0] == 0xAC && (c[1] == 0xA0 || c[1] == 0xA8 || c[1] == 0xA4)) ++n;
    return n;
}

// A chip of the shipped file alone in device.xml, factory fresh on the cable.
class FuseWarning : public ChipFrameTest, public testing::WithParamInterface<const char*> {
protected:
    std::string DeviceXmlText() const override { return SingleChipDocument(Chip()); }
    std::string BedChip() const override { return Chip(); }
    std::string DeviceOnList() const override { return Chip(); }
    virtual std::string Chip() const { return GetParam(); }
    void ChooseOrFail(const std::string& field, const std::string& text) {
        ASSERT_TRUE(ChooseOption(*frame, field, text)) << field << " / " << text;
    }
};

struct Risky {
    const char* chip;
    const char* what;
    std::function<void(USBASPFrm&)> edit;  // from the factory bytes
    bool fromTool;                         // the toolbar tool instead of the button
    const char* question;
    Fuses written;  // what Yes puts on the chip
};

const std::string kAsk = "确定要写入吗？";

std::vector<Risky> RiskyEdits() {
    return {
        {"ATtiny85",
         "RSTDISBL from the tree",
         [](USBASPFrm& f) { ChooseOption(f, "RSTDISBL", "已编程（0）"); },
         false,
         "将编程RSTDISBL位：芯片的复位脚变为普通IO，USBasp将无法再对芯片编程。",
         {0x62, 0x5F, 0xFF}},
        {"ATmega328P",
         "DWEN from its bit box",
         [](USBASPFrm& f) { ClickBox(f.WxChkFuseH6, false); },
         true,
         "将编程DWEN位：芯片的复位脚变为debugWIRE调试线，USBasp将无法再对芯片编程。",
         {0x62, 0x99, 0xFF}},
        {"ATmega8",
         "a crystal from the internal RC",
         [](USBASPFrm& f) { ChooseOption(f, "CKSEL", "外部晶体/陶瓷谐振器 高频 (CKSEL=1111)"); },
         false,
         "将把时钟源由内部振荡器改为“外部晶体/陶瓷谐振器 高频 (CKSEL=1111)”：写入后芯片须接上"
         "相应的晶振、RC元件或外部时钟才会运行，在此之前USBasp无法访问芯片。",
         {0xEF, 0xD9, 0xFF}},
    };
}

const Risky& CaseOf(const std::string& chip) {
    static const std::vector<Risky> cases = RiskyEdits();
    for (const Risky& r : cases)
        if (chip == r.chip) return r;
    throw std::runtime_error(chip);
}

class RiskyWrite : public FuseWarning {};

TEST_P(RiskyWrite, NoSendsNoFuseByteAndReportsTheWriteUndone) {
    const Risky& c = CaseOf(GetParam());
    SCOPED_TRACE(c.what);
    const Fuses before = bed->fuses();
    c.edit(*frame);
    ClearBus();
    dialogs.Answer(wxID_NO);
    if (c.fromTool)
        ClickTool(ID_WXTBWRITEFUSE);
    else
        Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const ShownDialog& d = dialogs.shown[0];
    EXPECT_EQ(d.message, c.question + kAsk);
    EXPECT_EQ(d.caption, "提示");
    EXPECT_TRUE(HasQuestionIcon(d.style));
    EXPECT_EQ(d.style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
    EXPECT_EQ(FuseWrites(IspCommands()), 0);
    EXPECT_EQ(bed->fuses(), before);
    EXPECT_EQ(Status(), "已取消写熔丝位");
}

TEST_P(RiskyWrite, YesWritesTheBytes) {
    const Risky& c = CaseOf(GetParam());
    SCOPED_TRACE(c.what);
    c.edit(*frame);
    dialogs.Answer(wxID_YES);
    if (c.fromTool)
        ClickTool(ID_WXTBWRITEFUSE);
    else
        Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, c.question + kAsk);
    EXPECT_EQ(bed->fuses(), c.written);
    EXPECT_EQ(Status(), "写熔丝位成功!");
}

INSTANTIATE_TEST_SUITE_P(Chips, RiskyWrite, testing::Values("ATtiny85", "ATmega328P", "ATmega8"),
                         [](const auto& info) { return std::string(info.param); });

// The ATmega8 with a 16 MHz crystal on the board, so that it answers on any
// clock source.
class Atmega8Warning : public FuseWarning {
protected:
    std::string Chip() const override { return "ATmega8"; }
    void SetUp() override {
        FuseWarning::SetUp();
        if (HasFatalFailure()) return;
        bed->setExternalClock(16000000);
    }
};

TEST_F(Atmega8Warning, HarmlessChangesAreWrittenWithoutAQuestion) {
    ChooseOrFail("BODLEVEL", "掉电检测电压 VCC=4.0 V");
    ChooseOrFail("BODEN", "已编程（0）");
    ChooseOrFail("CKSEL", "内部 RC 振荡器 8 MHz");
    ChooseOrFail("CKOPT", "已编程（0）");
    Click(frame->WxBtnWriteFuse);
    EXPECT_EQ(Messages(), Texts{});
    EXPECT_EQ(bed->fuses(), (Fuses{0x24, 0xC9, 0xFF}));
    EXPECT_EQ(Status(), "写熔丝位成功!");
}

// A chip that runs from an outside source may be set to another one, but
// that needs its part on the board too: asked as any outside source is.
TEST_F(Atmega8Warning, ClockChangesBetweenOutsideSourcesAreAsked) {
    bed->setFuses({0xEF, 0xD9, 0xFF});
    Click(frame->WxBtnReadFuse);
    ASSERT_EQ(frame->FuseValue >> 16, 0xEFu);
    ChooseOrFail("CKSEL", "外部时钟");
    dialogs.Answer(wxID_YES);
    Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message,
              "将把时钟源改为“外部时钟”：写入后芯片须接上相应的晶振、RC元件或外部时钟才会运行，"
              "在此之前USBasp无法访问芯片。" +
                  kAsk);
    EXPECT_EQ(bed->fuses()[0], 0xE0);

    ChooseOrFail("CKSEL", "外部低频晶体");
    dialogs.Answer(wxID_NO);
    Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(bed->fuses()[0], 0xE0);
    EXPECT_EQ(Status(), "已取消写熔丝位");

    // other bits beside the outside clock the chip runs from: nothing asked
    ChooseOrFail("CKSEL", "外部时钟");
    ChooseOrFail("BODLEVEL", "掉电检测电压 VCC=4.0 V");
    Click(frame->WxBtnWriteFuse);
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(bed->fuses()[0], 0x60);
}

TEST_F(Atmega8Warning, AfterAWriteBackToTheInternalRcTheQuestionComesAgain) {
    ChooseOrFail("CKSEL", "外部时钟");
    dialogs.Answer(wxID_YES);
    Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    ASSERT_EQ(bed->fuses()[0], 0xE0);
    ChooseOrFail("CKSEL", "内部 RC 振荡器 1 MHz");
    Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 1u);  // back inside: no question
    ASSERT_EQ(bed->fuses()[0], 0xE1);
    ChooseOrFail("CKSEL", "外部时钟");
    dialogs.Answer(wxID_NO);
    Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(bed->fuses()[0], 0xE1);
}

// The question judges the chip on the cable when the write starts, not the
// bytes the window read from whichever chip was there before.
TEST_F(Atmega8Warning, ACrystalSettingReadFromAnotherChipIsAskedOnAFreshOne) {
    bed->setFuses({0xEF, 0xD9, 0xFF});  // a board with a crystal
    Click(frame->WxBtnReadFuse);
    ASSERT_EQ(frame->FuseValue, 0xEFD9FFu);
    bed->replaceChip("ATmega8");  // factory fresh: E1, the 1 MHz RC
    ASSERT_EQ(bed->fuses(), (Fuses{0xE1, 0xD9, 0xFF}));
    dialogs.Answer(wxID_NO);
    Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message,
              "将把时钟源由内部振荡器改为“外部晶体/陶瓷谐振器 高频 (CKSEL=1111)”：写入后芯片须接上"
              "相应的晶振、RC元件或外部时钟才会运行，在此之前USBasp无法访问芯片。" +
                  kAsk);
    EXPECT_EQ(dialogs.shown[0].style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
    EXPECT_EQ(bed->fuses(), (Fuses{0xE1, 0xD9, 0xFF}));
    EXPECT_EQ(Status(), "已取消写熔丝位");
    EXPECT_FALSE(bed->connected());  // the chip is let go and runs again

    // and through the toolbar tool, answered Yes
    dialogs.Answer(wxID_YES);
    ClickTool(ID_WXTBWRITEFUSE);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(bed->fuses(), (Fuses{0xEF, 0xD9, 0xFF}));
}

// Lock bit 1 programmed: the chip answers the write instructions but keeps
// its fuses. The write is reported failed, not done.
TEST_F(Atmega8Warning, AFuseWriteTheLockBitsRefuseIsReportedFailed) {
    bed->setLockByte(0xFD);
    const Fuses before = bed->fuses();
    ChooseOrFail("BODLEVEL", "掉电检测电压 VCC=4.0 V");
    dialogs.Answer(wxID_OK);
    Click(frame->WxBtnWriteFuse);
    EXPECT_EQ(bed->fuses(), before);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("写熔丝位失败：低位写入61，读回E1。", 0), 0u) << Messages()[0];
    EXPECT_EQ(Status(), "写熔丝位失败");
}

// A chip of another kind on the cable, written after a Yes to the signature
// question: the selected device's layout says nothing about it, so the write
// is asked. The ATtiny13's factory low fuse 6A selects a crystal on an
// ATmega8, which would stop it.
class ChipOfAnotherKind : public FuseWarning {
protected:
    std::string Chip() const override { return "ATtiny13"; }
    std::string BedChip() const override { return "ATmega8"; }
};

TEST_F(ChipOfAnotherKind, IsAskedBeforeItsFusesAreWritten) {
    ASSERT_EQ(U8(frame->DeviceName), "ATtiny13");
    const Fuses before = bed->fuses();
    dialogs.Answer(wxID_YES);  // the signature differs: go on
    dialogs.Answer(wxID_NO);   // the fuse question
    Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(
        dialogs.shown[1].message.rfind("目标芯片ID:1E9307与选定MCU不同，无法按选定MCU判断", 0), 0u)
        << dialogs.shown[1].message;
    EXPECT_EQ(dialogs.shown[1].style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
    EXPECT_EQ(bed->fuses(), before);
    EXPECT_EQ(Status(), "已取消写熔丝位");
}

// The other way round: bytes read from a fresh chip do not make a question
// about the crystal the chip now on the cable already runs from.
TEST_F(Atmega8Warning, TheClockTheChipOnTheCableRunsFromIsNotAsked) {
    Click(frame->WxBtnReadFuse);
    ASSERT_EQ(frame->FuseValue, 0xE1D9FFu);
    bed->setFuses({0xEF, 0xD9, 0xFF});
    frame->FuseValue = 0xEFC9FF;  // the crystal kept, CKOPT programmed
    Click(frame->WxBtnWriteFuse);
    EXPECT_EQ(Messages(), Texts{});
    EXPECT_EQ(bed->fuses(), (Fuses{0xEF, 0xC9, 0xFF}));
    EXPECT_EQ(Status(), "写熔丝位成功!");
}

// The chip's bytes are read before the write. A read that fails once is
// read again and the write judged by what the chip holds; a programmer that
// is gone takes no write, and no question offers one.
TEST_F(Atmega8Warning, AFailedReadOfTheChipsBytesIsReadAgainOrRefused) {
    const std::string outside =
        "将把时钟源由内部振荡器改为“外部时钟”：写入后芯片须接上相应的晶振、RC元件或外部时钟才会运行"
        "，"
        "在此之前USBasp无法访问芯片。";
    // the 8 MHz RC: the signature check and the session take their fewest requests
    const Fuses onChip = {0xE4, 0xD9, 0xFF};
    const int lowRead = kReadIdRequests + kSessionRequests + 1;

    // Read again: harmless bytes go without a question.
    bed->setFuses(onChip);
    ClearBus();
    bed->shortReplyAt(lowRead);
    frame->FuseValue = 0xE4C9FF;
    dialogs.shown.clear();
    Click(frame->WxBtnWriteFuse);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(bed->fuses(), (Fuses{0xE4, 0xC9, 0xFF}));
    EXPECT_EQ(Status(), "写熔丝位成功!");

    // Read again: an outside clock is asked about as always.
    bed->setFuses(onChip);
    ClearBus();
    bed->shortReplyAt(lowRead);
    frame->FuseValue = 0xE0D9FF;
    dialogs.shown.clear();
    dialogs.Answer(wxID_NO);
    Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, outside + kAsk);
    EXPECT_EQ(bed->fuses(), onChip);

    // The programmer gone after the session: one error box, nothing written.
    bed->shortReplyAt(0);
    bed->setFuses(onChip);
    ClearBus();
    bed->unplugAfter(lowRead - 1);
    frame->FuseValue = 0xE0D9FF;
    dialogs.shown.clear();
    dialogs.Answer(wxID_OK);
    Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(HasErrorIcon(dialogs.shown[0].style));
    EXPECT_EQ(dialogs.shown[0].message, "编程器连接中断：读取芯片当前的熔丝位失败，未写熔丝位！");
    bed->plug();
    EXPECT_EQ(bed->fuses(), onChip);
}

// When device.xml no longer gives the clock fields at write time (moved
// away, replaced by one without the chip, broken), the clock cannot be
// judged: the write is asked about, saying why. Here a crystal chosen on an
// ATmega8 that runs from its internal RC.
TEST_F(Atmega8Warning, AClockTheFileNoLongerLetsJudgeIsAsked) {
    bed->setExternalClock(0);  // no crystal on this board: EF would stop it
    const std::string path = WorkDir() + "/device.xml";
    const std::string why = "，无法检查新的时钟设置写入后USBasp能否再访问芯片。";
    const struct {
        const char* what;
        std::function<void()> spoil;
        std::string message;
    } cases[] = {
        {"moved away", [&] { std::rename(path.c_str(), (path + ".away").c_str()); },
         "无法读取器件配置文件" + path + why + kAsk},
        {"replaced by a file without the chip",
         [&] { std::ofstream(path, std::ios::trunc) << SingleChipDocument("ATtiny13"); },
         "器件配置文件" + path + "中已没有ATmega8" + why + kAsk},
        {"replaced by a broken file",
         [&] { std::ofstream(path, std::ios::trunc) << "<devices><class>"; },
         "无法读取器件配置文件" + path + why + kAsk},
    };
    const std::string intact = SingleChipDocument("ATmega8");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::trunc) << intact;
        std::remove((path + ".away").c_str());
        ChooseOrFail("CKSEL", "外部晶体/陶瓷谐振器 高频 (CKSEL=1111)");
        ASSERT_EQ(frame->FuseValue >> 16, 0xEFu);
        c.spoil();
        dialogs.shown.clear();
        dialogs.Answer(wxID_NO);
        Click(frame->WxBtnWriteFuse);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].message, c.message);
        EXPECT_EQ(dialogs.shown[0].caption, "提示");
        EXPECT_EQ(dialogs.shown[0].style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
        EXPECT_EQ(bed->fuses(), (Fuses{0xE1, 0xD9, 0xFF}));
        EXPECT_EQ(Status(), "已取消写熔丝位");
    }
    // a Yes writes what the user asked for
    dialogs.shown.clear();
    dialogs.Answer(wxID_YES);
    Click(frame->WxBtnWriteFuse);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(bed->fuses(), (Fuses{0xEF, 0xD9, 0xFF}));
}

// ATmega328P: on a crystal, another start-up time of the same crystal range
// is written unasked; on the internal RC the start-up value the vendor
// leaves reserved (SUT 11) is asked.
class Atmega328pWarning : public FuseWarning {
protected:
    std::string Chip() const override { return "ATmega328P"; }
};

TEST_F(Atmega328pWarning, AStartUpTimeOfTheSameCrystalIsWrittenUnasked) {
    bed->setExternalClock(16000000);
    bed->setFuses({0xFF, 0xDE, 0xFD});
    frame->FuseValue = 0xFEDEFD;
    Click(frame->WxBtnWriteFuse);
    EXPECT_EQ(Messages(), Texts{});
    EXPECT_EQ(bed->fuses(), (Fuses{0xFE, 0xDE, 0xFD}));
    EXPECT_EQ(Status(), "写熔丝位成功!");
    // another crystal range needs its own crystal: asked
    frame->FuseValue = 0xFCDEFD;
    dialogs.Answer(wxID_NO);
    Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message.rfind("将把时钟源改为“外部晶体振荡器 3.0-8.0 MHz", 0), 0u)
        << dialogs.shown[0].message;
    EXPECT_EQ(bed->fuses(), (Fuses{0xFE, 0xDE, 0xFD}));
}

TEST_F(Atmega328pWarning, AReservedStartUpTimeIsAsked) {
    bed->setFuses({0xE2, 0xD9, 0xFF});
    ChooseOrFail("CKDIV8", "未编程（1）");
    ASSERT_EQ(frame->FuseValue >> 16, 0xE2u);
    ClickBox(frame->WxChkFuseL4, true);  // SUT0: SUT 11
    ASSERT_EQ(frame->FuseValue >> 16, 0xF2u);
    dialogs.Answer(wxID_NO);
    Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message,
              "将把启动时间设为保留值（CKSEL=0010, SUT=11）：芯片手册未定义这一设置，写入后芯片"
              "可能不再运行，USBasp将无法访问芯片。" +
                  kAsk);
    EXPECT_EQ(dialogs.shown[0].style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
    EXPECT_EQ(bed->fuses(), (Fuses{0xE2, 0xD9, 0xFF}));
    EXPECT_EQ(Status(), "已取消写熔丝位");
    // a listed start-up time of the same oscillator: unasked
    ClickBox(frame->WxChkFuseL5, false);  // SUT 01
    Click(frame->WxBtnWriteFuse);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(bed->fuses(), (Fuses{0xD2, 0xD9, 0xFF}));
}

// ATtiny13: the clock field is SUT1..0 and CKSEL1..0 together; SUT 11 is
// reserved, and CKSEL1..0 = 00 selects the clock on CLKI.
class Attiny13Warning : public FuseWarning {
protected:
    std::string Chip() const override { return "ATtiny13"; }

    // Writes the window's bytes to a factory-fresh chip twice: No to
    // `question` keeps the chip's 6A; Yes writes `low`, and the chip no
    // longer answers.
    void ExpectAskedThenLockedOut(uint8_t low, const std::string& question) {
        ASSERT_EQ(frame->FuseValue >> 16, low);
        dialogs.Answer(wxID_NO);
        Click(frame->WxBtnWriteFuse);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].message, question + kAsk);
        EXPECT_EQ(dialogs.shown[0].style & (wxYES_NO | wxNO_DEFAULT), wxYES_NO | wxNO_DEFAULT);
        EXPECT_EQ(bed->fuses()[0], 0x6A);
        EXPECT_EQ(Status(), "已取消写熔丝位");

        dialogs.Answer(wxID_YES);
        Click(frame->WxBtnWriteFuse);
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(bed->fuses()[0], low);
        dialogs.Answer(wxID_OK);
        EXPECT_FALSE(frame->ReadFuse());
    }
};

TEST_F(Attiny13Warning, AReservedClockValueFromTheBitViewIsAsked) {
    ASSERT_EQ(bed->fuses()[0], 0x6A);
    ClickBox(frame->WxChkFuseL2, true);   // SUT0
    ClickBox(frame->WxChkFuseL1, false);  // CKSEL1
    // Yes leaves the chip waiting for a clock the board does not have.
    ExpectAskedThenLockedOut(0x6C,
                             "将把时钟设为保留值（CKSEL=1100）：芯片手册未定义这一设置，写入后芯片"
                             "可能不再运行，USBasp将无法访问芯片。");
}

TEST_F(Attiny13Warning, TheInternalOscillatorsAreWrittenUnasked) {
    // 9.6 MHz undivided, 4.8 MHz divided, then 128 kHz undivided (the
    // slowest last: the programmer's slowest SCK still reaches it)
    for (uint8_t low : {0x7A, 0x69, 0x7B}) {
        SCOPED_TRACE(low);
        frame->FuseValue = (uint32_t{low} << 16) | 0xFFFF;
        Click(frame->WxBtnWriteFuse);
        EXPECT_EQ(Messages(), Texts{});
        EXPECT_EQ(bed->fuses()[0], low);
    }
}

// The factory bytes keep CKDIV8 programmed: the 128 kHz oscillator then
// runs the chip at 16 kHz, which the programmer's slowest SCK is too fast for.
TEST_F(Attiny13Warning, The128KHzOscillatorDividedBy8IsAsked) {
    frame->FuseValue = (uint32_t{0x6B} << 16) | 0xFFFF;
    ExpectAskedThenLockedOut(
        0x6B,
        "将使芯片时钟降为16 kHz（“内部 RC 振荡器 128 kHz；启动时间：14 CK + 64 "
        "ms”，CKDIV8八分频）：低于USBasp最低编程时钟所需的128 kHz，写入后"
        "USBasp将无法访问芯片。");
}

}  // namespace
