// Each button and tool plays its signal, and only while the sound option is on.
#include <functional>
#include <ostream>

#include "frame/control_ids.h"
#include "platform/tone.h"
#include "tests/gui_chip/chip_frame_fixture.h"

namespace {

struct HandlerCase {
    const char* name;
    std::function<void(ChipFrameTest&, USBASPFrm&)> click;
    int tones;
};

void PrintTo(const HandlerCase& c, std::ostream* os) {
    *os << c.name;
}

class Sound : public ChipFrameTest,
              public ::testing::WithParamInterface<std::tuple<HandlerCase, bool>> {
public:
    // The fixture's helpers for the cases below.
    void ClickButton(wxButton* b) { Click(b); }
    void ClickToolbar(int id) { ClickTool(id); }
};

TEST_P(Sound, SignalFollowsTheSoundOption) {
    const auto& [handler, soundOn] = GetParam();
    FastATmega8();
    Toggle(frame->WxChkSound, soundOn);
    handler.click(*this, *frame);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Tones(), soundOn ? Signal(handler.tones) : std::vector<Tone>{});
}

HandlerCase Button(const char* name, wxButton* USBASPFrm::*member, int tones) {
    return {
        name,
        [member](ChipFrameTest& t, USBASPFrm& f) { static_cast<Sound&>(t).ClickButton(f.*member); },
        tones};
}

HandlerCase Tool(const char* name, int id, int tones) {
    return {name, [id](ChipFrameTest& t, USBASPFrm&) { static_cast<Sound&>(t).ClickToolbar(id); },
            tones};
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, Sound,
    ::testing::Combine(::testing::Values(Button("ReadID", &USBASPFrm::WxBtnReadID, 1),
                                         Button("Erasure", &USBASPFrm::WxBtnErasure, 2),
                                         Button("ResetMCU", &USBASPFrm::WxBtnResetMCU, 3),
                                         Button("ReadFuse", &USBASPFrm::WxBtnReadFuse, 1),
                                         Tool("ToolReadFuse", ID_WXTBREADFUSE, 1),
                                         Button("WriteFuse", &USBASPFrm::WxBtnWriteFuse, 2),
                                         Tool("ToolWriteFuse", ID_WXTBWRITEFUSE, 2),
                                         Button("ReadLockBit", &USBASPFrm::WxBtnReadLockBit, 1),
                                         // A byte that locks something: FF writes nothing.
                                         HandlerCase{"WriteLockBit",
                                                     [](ChipFrameTest& t, USBASPFrm& f) {
                                                         f.LockValue = 0xFC;
                                                         static_cast<Sound&>(t).ClickButton(
                                                             f.WxBtnWriteLockBit);
                                                     },
                                                     2},
                                         Button("ReadClock", &USBASPFrm::WxBtnReadClock, 1)),
                       ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "_SoundOn" : "_SoundOff");
    });

// While a run or read-back has the programmer, the one-shot buttons leave it alone.
class Busy : public ChipFrameTest {};

TEST_F(Busy, OneShotOperationsWaitForARunningSequence) {
    Toggle(frame->WxChkSound, true);
    frame->ProgStatus = 5;
    wxButton* buttons[] = {frame->WxBtnReadID,       frame->WxBtnErasure,   frame->WxBtnResetMCU,
                           frame->WxBtnReadFuse,     frame->WxBtnWriteFuse, frame->WxBtnReadLockBit,
                           frame->WxBtnWriteLockBit, frame->WxBtnReadClock};
    for (wxButton* b : buttons) {
        frame->WxStatusBar1->SetStatusText(wxEmptyString, 0);
        Click(b);
        EXPECT_EQ(Status(), "正在操作芯片，完成后才能进行此操作") << U8(b->GetName());
    }
    ClickTool(ID_WXTBREADFUSE);
    ClickTool(ID_WXTBWRITEFUSE);
    EXPECT_TRUE(bed->log().empty());
    EXPECT_TRUE(Tones().empty());
    EXPECT_TRUE(dialogs.shown.empty());
    frame->ProgStatus = 0;
}

// The signals played for real rather than recorded: this process runs under
// the umockdev preload with a virtual programmer, as scripts/run --virtual
// does, on a machine without a sound card.
class RealSignals : public ChipFrameTest {};

TEST_F(RealSignals, PlayUnderTheVirtualProgrammerAndTheWindowCarriesOn) {
    lorvane::SetToneObserver(nullptr);
    FastATmega8();
    Toggle(frame->WxChkSound, true);
    for (int round = 0; round < 3; ++round) {
        Click(frame->WxBtnResetMCU);
        Click(frame->WxBtnReadID);
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(U8(frame->ChipID), "1E9307");
    EXPECT_TRUE(FrameAlive());
    EXPECT_FALSE(bed->connected());
}

}  // namespace
