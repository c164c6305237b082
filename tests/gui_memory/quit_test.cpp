// Quitting while the window works on the chip: a long flash write to an
// ATmega2560 through the real libusb 0.1 to the virtual USBasp. The exit tool
// and the close box ask first, No keeps the write going to its end, Yes
// stops the worker between two blocks and says that the chip is incomplete;
// a close that cannot be refused still waits for the worker. Judged by what
// the virtual chip holds.
#include <algorithm>

#include "frame/control_ids.h"
#include "memory/transfer_monitor.h"
#include "tests/gui_memory/memory_frame_fixture.h"

namespace {

constexpr size_t kImageBytes = 200 * 1024;
const char kWriteQuestion[] = "正在写入芯片，现在退出会使芯片内容不完整。仍要退出吗？";
const char kWriteStopped[] = "写入已中止，芯片内容不完整，请重新写入。";

class Quit : public MemoryFrameTest {
protected:
    std::string BedChip() const override { return "ATmega2560"; }
    std::string DeviceOnList() const override { return "ATmega2560"; }

    // Starts writing 200 KB of flash and holds the worker in a request once
    // some blocks are on the chip, so that it is surely still writing when
    // the window is told to quit, however fast the machine. `released`: the
    // hold is let go at once; otherwise the first box lets it go.
    void StartLongWrite(bool released = false) {
        image_ = Pattern(kImageBytes, 23);
        std::copy(image_.begin(), image_.end(), frame->FlashBuf.begin());
        frame->FlashDataLen = static_cast<int>(image_.size());
        ASSERT_TRUE(StartSession());
        ClearBus();
        bed->holdAt(40);
        ASSERT_EQ(frame->ChipWrite(USBASPFrm::FLASH), 1);
        monitor_ = frame->Transfer;
        ASSERT_TRUE(bed->waitForHold());
        ASSERT_TRUE(monitor_->running());
        if (released) {
            bed->releaseHold();
            return;
        }
        dialogs.whileShown = [this](const ShownDialog&) { bed->releaseHold(); };
    }
    bool ChipHoldsTheImage() const {
        const Bytes chip = bed->flash();
        return chip.size() >= image_.size() &&
               std::equal(image_.begin(), image_.end(), chip.begin());
    }
    // The worker has ended and sends nothing more.
    void ExpectWorkerGone() {
        ASSERT_TRUE(monitor_);
        EXPECT_TRUE(monitor_->record().finished);
        EXPECT_FALSE(monitor_->running());
        const size_t seen = bed->vendorLog().size();
        wxMilliSleep(100);
        EXPECT_EQ(bed->vendorLog().size(), seen) << "the worker went on after the window closed";
    }
    void WaitUntilGone() {
        PumpUntil([this] { return !FrameAlive(); }, 5000);
    }

    Bytes image_;
    std::shared_ptr<lorvane::TransferMonitor> monitor_;
};

class QuitWays : public Quit, public ::testing::WithParamInterface<int> {};

void ByExitTool(USBASPFrm& f) {
    wxCommandEvent event(wxEVT_MENU, ID_WXTBEXIT);
    event.SetEventObject(f.WxToolBar1);
    f.WxToolBar1->GetEventHandler()->ProcessEvent(event);
}
void ByCloseBox(USBASPFrm& f) {
    f.Close();
}
void (*const kWays[])(USBASPFrm&) = {ByExitTool, ByCloseBox};

TEST_P(QuitWays, NoKeepsTheWriteGoingToTheEnd) {
    StartLongWrite();
    dialogs.Answer(wxID_NO);
    // The worker goes on while the question is up.
    dialogs.whileShown = [this](const ShownDialog&) {
        bed->releaseHold();
        YieldFor(100);
    };
    kWays[GetParam()](*frame);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, kWriteQuestion);
    EXPECT_TRUE(HasQuestionIcon(dialogs.shown[0].style));
    EXPECT_NE(dialogs.shown[0].style & wxNO_DEFAULT, 0);
    ASSERT_TRUE(FrameAlive());
    ASSERT_TRUE(WaitForTransfer(120000));
    EXPECT_FALSE(monitor_->record().failed);
    EXPECT_TRUE(ChipHoldsTheImage());
    EXPECT_EQ(Status(), "完成进度：100%");
    // Idle now: the window closes without a question.
    CloseFrame();
    EXPECT_FALSE(FrameAlive());
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_P(QuitWays, YesStopsTheWorkerAndSaysTheChipIsIncomplete) {
    StartLongWrite();
    dialogs.Answer(wxID_YES);
    dialogs.Answer(wxID_OK);
    kWays[GetParam()](*frame);
    // The worker stopped before the last box went up.
    ExpectWorkerGone();
    WaitUntilGone();
    EXPECT_FALSE(FrameAlive());
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].message, kWriteQuestion);
    EXPECT_EQ(dialogs.shown[1].message, kWriteStopped);
    EXPECT_TRUE(HasErrorIcon(dialogs.shown[1].style) || (dialogs.shown[1].style & wxICON_WARNING));
    EXPECT_TRUE(monitor_->record().failed);
    EXPECT_EQ(monitor_->record().end, lorvane::TransferEnd::Stopped);
    // Part of the image reached the chip, not all of it.
    const Bytes chip = bed->flash();
    EXPECT_TRUE(std::equal(image_.begin(), image_.begin() + 256, chip.begin()));
    EXPECT_FALSE(ChipHoldsTheImage());
}

INSTANTIATE_TEST_SUITE_P(Quit, QuitWays, ::testing::Values(0, 1), [](const auto& info) {
    return std::string(info.param == 0 ? "ExitTool" : "CloseBox");
});

// The same inside a run of steps: No lets the run end as it would have, Yes
// stops it in its write and no later step starts.
TEST_F(Quit, ARunInItsWriteAsksAndEndsOnlyWhenTold) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "Yes" : "No");
        image_ = Pattern(kImageBytes, quit ? 31 : 32);
        std::copy(image_.begin(), image_.end(), frame->FlashBuf.begin());
        frame->FlashDataLen = static_cast<int>(image_.size());
        Toggle(frame->WxChkChipFlashBurn, true);
        Toggle(frame->WxChkVerifyFlash, true);
        const size_t before = dialogs.shown.size();
        // The worker is held well inside its write (the steps before it take
        // a few dozen requests) until the question is up.
        bed->resetRequestCount();
        bed->holdAt(200);
        Click(frame->WxBtnPrograme);
        ASSERT_NE(frame->ProgStatus, 0);
        monitor_ = frame->Transfer;
        ASSERT_TRUE(PumpUntil(
            [this] {
                const lorvane::TransferRecord r = monitor_->record();
                return r.running && r.kind == lorvane::TransferKind::Write;
            },
            10000));
        ASSERT_TRUE(bed->waitForHold());
        dialogs.whileShown = [this](const ShownDialog&) { bed->releaseHold(); };
        dialogs.Answer(quit ? wxID_YES : wxID_NO);
        dialogs.Answer(wxID_OK);  // the chip is incomplete; or 编程操作完成！
        ClickTool(ID_WXTBEXIT);
        if (!quit) {
            ASSERT_TRUE(FrameAlive());
            ASSERT_TRUE(PumpUntil([this] { return frame->ProgStatus == 0; }, 120000));
            ASSERT_EQ(dialogs.shown.size(), before + 2);
            EXPECT_EQ(dialogs.shown[before].message, kWriteQuestion);
            EXPECT_EQ(dialogs.shown[before + 1].message, "编程操作完成！");
            EXPECT_TRUE(ChipHoldsTheImage());
            continue;
        }
        ExpectWorkerGone();
        WaitUntilGone();
        EXPECT_FALSE(FrameAlive());
        ASSERT_EQ(dialogs.shown.size(), before + 2);
        EXPECT_EQ(dialogs.shown[before].message, kWriteQuestion);
        EXPECT_EQ(dialogs.shown[before + 1].message, kWriteStopped);
        EXPECT_FALSE(ChipHoldsTheImage());
    }
}

// A close the window may not refuse (the session ends): no question, but the
// window still waits for the worker before it goes.
TEST_F(Quit, ACloseThatCannotBeRefusedStillWaitsForTheWorker) {
    StartLongWrite(true);
    testing::internal::CaptureStderr();
    frame->Close(true);
    const std::string err = testing::internal::GetCapturedStderr();
    ExpectWorkerGone();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_NE(err.find("incomplete"), std::string::npos) << err;
    WaitUntilGone();
    EXPECT_FALSE(FrameAlive());
    EXPECT_FALSE(ChipHoldsTheImage());
}

}  // namespace
