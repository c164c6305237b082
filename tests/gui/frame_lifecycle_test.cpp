// Start-up state, closing, the exit tool, the sound option and the timer.
#include <gtest/gtest.h>

#include "tests/support/frame_fixture.h"

namespace {

using FrameLifecycleTest = FrameTest;

TEST_F(FrameLifecycleTest, StartsWithSoundOffLockByteErasedAndIdleSequencer) {
    EXPECT_FALSE(frame->SoundEnabled);
    EXPECT_EQ(frame->LockValue, 0xFF);
    EXPECT_EQ(frame->ProgStatus, 0);
    EXPECT_FALSE(frame->FlashReloadAsking);
    EXPECT_FALSE(frame->EEPROMReloadAsking);
    EXPECT_EQ(U8(frame->WxStaProgStatus->GetLabel()), "");
    // The first device of the shipped file, ATtiny13: 1 KiB flash, 64 bytes EEPROM.
    EXPECT_EQ(U8(frame->WxStaFlashUsed->GetLabel()), "FLASH: 0/1024");
    EXPECT_EQ(U8(frame->WxStaEEPROMUsed->GetLabel()), "EEPROM: 0/64");
}

TEST_F(FrameLifecycleTest, SoundOptionFollowsTheCheckBoxAtOnce) {
    Toggle(frame->WxChkSound, true);
    EXPECT_TRUE(frame->SoundEnabled);
    Toggle(frame->WxChkSound, false);
    EXPECT_FALSE(frame->SoundEnabled);
}

TEST_F(FrameLifecycleTest, ClosingDestroysTheFrameWithoutAQuestion) {
    EXPECT_TRUE(frame->Close(false));
    YieldFor(20);
    DestroyFrame();  // only waits: the close already destroyed it
    EXPECT_FALSE(FrameAlive());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FrameLifecycleTest, ExitToolDestroysTheFrameWithoutAQuestion) {
    ClickTool(1085);
    EXPECT_TRUE(wxPendingDelete.Member(frame));
    for (int i = 0; i < 100 && FrameAlive(); ++i) wxTheApp->ProcessIdle();
    EXPECT_FALSE(FrameAlive());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FrameLifecycleTest, SystemTimerRepeatsEveryHundredMilliseconds) {
    wxTimer* timer = frame->WxTimer_sys;
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_FALSE(timer->IsOneShot());
    EXPECT_EQ(timer->GetInterval(), 100);
    EXPECT_EQ(timer->GetId(), 1232);
    EXPECT_EQ(timer->GetOwner(), frame);

    // Count the ticks that reach the frame (observed alongside the frame's own
    // handler, which still runs).
    int ticks = 0;
    auto count = [&ticks](wxTimerEvent& e) {
        ++ticks;
        e.Skip();
    };
    frame->Bind(wxEVT_TIMER, count, 1232);
    YieldFor(1000);
    frame->Unbind(wxEVT_TIMER, count, 1232);
    EXPECT_GE(ticks, 5);
    EXPECT_LE(ticks, 12);
}

}  // namespace
