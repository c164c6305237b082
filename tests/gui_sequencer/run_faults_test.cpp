// Every transfer step of a run and of the read-backs against every fault of
// the programmer: the run ends within seconds with a failure box that says
// which transfer did not complete, and whether the programmer was lost; it
// never hangs and never reports success.
#include <algorithm>

#include "tests/gui_sequencer/run_fixture.h"

namespace {

enum class Fault { Unplug, Timeout, ShortReply, NoChip, NoProgrammer };

struct FaultCase {
    int state;  // the start step the fault meets
    Fault fault;
};

std::string Name(Fault f) {
    switch (f) {
        case Fault::Unplug:
            return "Unplug";
        case Fault::Timeout:
            return "Timeout";
        case Fault::ShortReply:
            return "ShortReply";
        case Fault::NoChip:
            return "NoChip";
        case Fault::NoProgrammer:
            return "NoProgrammer";
    }
    return "";
}

class RunFault : public RunTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void Inject(Fault f) {
        bed->resetRequestCount();
        switch (f) {
            // A read step sends connect and enable programming first; the
            // fourth request is then a block transfer of every step.
            case Fault::Unplug:
                bed->unplugAfter(3);
                break;
            case Fault::Timeout:
                bed->timeoutAt(4);
                break;
            case Fault::ShortReply:
                bed->shortReplyAt(4);
                break;
            case Fault::NoChip:
                bed->setChipConnected(false);
                break;
            case Fault::NoProgrammer:
                bed->unplug();
                break;
        }
    }
};

TEST_P(RunFault, EndsTheRunWithAFailureAndNeverWithSuccess) {
    const FaultCase k = GetParam();
    FastATmega8();
    LoadFlash(Pattern(1024, 61));
    std::fill(frame->EEPROMBuf.begin(), frame->EEPROMBuf.begin() + 256, 0x42);
    frame->EEPROMDataLen = 256;
    TickOptions({frame->WxChkChipBlank, frame->WxChkChipFlashBurn, frame->WxChkChipEEPROMBurn,
                 frame->WxChkVerifyFlash, frame->WxChkVerifyEEPROM});
    dialogs.answerWhenNoneQueued = wxID_OK;
    if (k.state >= 18)
        ClickTool(k.state == 18 ? 1080 : 1081);
    else
        Click(frame->WxBtnPrograme);
    // Up to the step the fault meets, then with the fault.
    wxStopWatch watch;
    while (frame->ProgStatus != k.state && frame->ProgStatus != 0 && watch.Time() < 30000) {
        Tick();
        YieldFor(2);
    }
    ASSERT_EQ(frame->ProgStatus, k.state);
    Inject(k.fault);
    ASSERT_TRUE(RunToIdle(30000)) << "the run hangs";

    std::vector<std::string> messages = Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "编程操作完成！"), 0);
    const auto failure =
        std::find_if(dialogs.shown.begin(), dialogs.shown.end(), [](const ShownDialog& d) {
            return d.caption == "出错了！" && d.message.find("操作未完成") != std::string::npos;
        });
    ASSERT_NE(failure, dialogs.shown.end()) << "no failure box";
    EXPECT_TRUE(HasErrorIcon(failure->style));
    EXPECT_EQ(Status(), failure->message);
    const std::string label = U8(frame->WxStaProgStatus->GetLabel());
    EXPECT_EQ(label.substr(label.size() - std::string("...失败").size()), "...失败") << label;
    EXPECT_EQ(std::count_if(dialogs.shown.begin(), dialogs.shown.end(),
                            [](const ShownDialog& d) {
                                return d.message.find("操作未完成") != std::string::npos;
                            }),
              1);
    // A programmer that vanished or stopped answering during a block is named
    // as such; a short reply is the programmer's answer, not a lost link.
    const std::string lost = "编程器连接中断：";
    const bool named = failure->message.rfind(lost, 0) == 0;
    const bool atBlock = failure->message.find("处失败") != std::string::npos;
    const bool linkFault =
        k.fault == Fault::Unplug || k.fault == Fault::Timeout || k.fault == Fault::NoProgrammer;
    EXPECT_EQ(named, linkFault && atBlock) << failure->message;
    // The fault is placed in a block transfer (the write steps send no
    // connect first).
    if (k.fault == Fault::Unplug || k.fault == Fault::Timeout || k.fault == Fault::ShortReply) {
        EXPECT_TRUE(atBlock) << failure->message;
    }
    bed->unplugAfter(0);
    bed->timeoutAt(0);
    bed->shortReplyAt(0);
}

std::vector<FaultCase> AllCases() {
    std::vector<FaultCase> out;
    for (int state : {3, 5, 7, 9, 11, 13, 18, 20})
        for (Fault f :
             {Fault::Unplug, Fault::Timeout, Fault::ShortReply, Fault::NoChip, Fault::NoProgrammer})
            out.push_back({state, f});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Steps, RunFault, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return "Step" + std::to_string(info.param.state) +
                                    Name(info.param.fault);
                         });

}  // namespace
