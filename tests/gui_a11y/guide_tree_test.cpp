// The guided fuse tree through the accessibility layer: the object that
// takes the focus is a "tree" named after its tab, and its description is
// the selected item: an option with its field and whether the bits hold it,
// a field with the option they hold. It follows choices, bit edits and a
// read of the chip's fuses.
#include <algorithm>

#include "tests/gui_a11y/atk_reader.h"
#include "tests/gui_chip/chip_frame_fixture.h"
#include "tests/gui_fuses/fuse_views.h"

namespace {

class SpokenGuide : public ChipFrameTest {
protected:
    // An ATmega8 running on its 8 MHz RC oscillator, selected in the list.
    void SetUp() override {
        ChipFrameTest::SetUp();
        if (HasFatalFailure()) return;
        FastATmega8();
    }
    AtkObject* Tree() { return FindNamed(frame, ATK_ROLE_TREE, "向导配置模式"); }
    std::string Said() { return Read(Tree()).description; }
    void Choose(const std::string& field, const std::string& option) {
        ASSERT_TRUE(ChooseOption(*frame, field, option)) << field << " / " << option;
    }
    uint8_t LowFuse() const { return static_cast<uint8_t>(frame->FuseValue >> 16); }
};

TEST_F(SpokenGuide, TheFocusLandsOnTheNamedTreeWhichSaysNothingBeforeASelection) {
    AtkObject* tree = Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(FocusOn(frame->WxTreeCtrl1), tree);
    EXPECT_EQ(Read(tree).role, "tree");
    EXPECT_EQ(Read(tree).description, "");
}

TEST_F(SpokenGuide, AChosenOptionIsSaidWithItsFieldAndMarkAndFollowsTheBits) {
    PropertyListener listener(Tree(), "accessible-description");
    Choose("CKSEL", "内部 RC 振荡器 4 MHz");
    EXPECT_EQ(Said(), "CKSEL：内部 RC 振荡器 4 MHz，已选中");
    // Announced, so that a screen reader speaks it while the tree has the focus.
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard.back(), "CKSEL：内部 RC 振荡器 4 MHz，已选中");
    EXPECT_EQ(LowFuse() & 0x0F, 0x03);  // the option's bits, 0011

    // CKSEL0 cleared in the bit view: the bits leave the selected option.
    Toggle(frame->WxChkFuseL0, false);
    ASSERT_EQ(LowFuse() & 0x0F, 0x02);
    EXPECT_EQ(Said(), "CKSEL：内部 RC 振荡器 4 MHz，未选中");
    Toggle(frame->WxChkFuseL0, true);
    EXPECT_EQ(Said(), "CKSEL：内部 RC 振荡器 4 MHz，已选中");
    EXPECT_EQ(listener.heard.back(), "CKSEL：内部 RC 振荡器 4 MHz，已选中");
    EXPECT_NE(std::find(listener.heard.begin(), listener.heard.end(),
                        "CKSEL：内部 RC 振荡器 4 MHz，未选中"),
              listener.heard.end());
}

TEST_F(SpokenGuide, AFieldItemSaysTheOptionItsBitsHold) {
    ChooseItem(*frame, FieldItem(*frame, "BODLEVEL"));
    EXPECT_EQ(Said(), "BODLEVEL，当前：掉电检测电压 VCC=2.7 V");  // the default, bit 7 = 1
    ChooseItem(*frame, FieldItem(*frame, "SUT"));
    EXPECT_EQ(Said(), "SUT，当前：启动时间：6 CK + 64 ms");
    // SUT0 set in the bit view: bits 11, on this clock source the reserved
    // option.
    Toggle(frame->WxChkFuseL4, true);
    EXPECT_EQ(Said(), "SUT，当前：保留");
}

TEST_F(SpokenGuide, TheReservedOptionIsSaidUnmarkedAndChangesNothing) {
    const uint32_t before = frame->FuseValue;
    Choose("SUT", "保留");
    EXPECT_EQ(Said(), "SUT：保留，未选中");
    EXPECT_EQ(frame->FuseValue, before);
}

TEST_F(SpokenGuide, AfterAFuseReadTheSelectedFieldSaysWhatTheChipHolds) {
    // Written to the chip from the tree, then changed in the window only.
    Choose("BODLEVEL", "掉电检测电压 VCC=4.0 V");
    EXPECT_EQ(Said(), "BODLEVEL：掉电检测电压 VCC=4.0 V，已选中");
    Click(frame->WxBtnWriteFuse);
    ASSERT_EQ(Messages(), std::vector<std::string>{});
    ASSERT_EQ(bed->fuses()[0] & 0x80, 0x00);
    Choose("BODLEVEL", "掉电检测电压 VCC=2.7 V");
    ChooseItem(*frame, FieldItem(*frame, "BODLEVEL"));
    EXPECT_EQ(Said(), "BODLEVEL，当前：掉电检测电压 VCC=2.7 V");

    Click(frame->WxBtnReadFuse);
    ASSERT_EQ(Status(), "读熔丝位成功!");
    EXPECT_EQ(Said(), "BODLEVEL，当前：掉电检测电压 VCC=4.0 V");
}

// A screen-reader user goes through the options with the arrow keys: the
// cursor reads each option and changes no bit; Space, Return or a click on
// the option chooses it.
TEST_F(SpokenGuide, TheArrowKeysReadTheOptionsAndSpaceReturnOrAClickChooses) {
    wxTreeCtrl* tree = frame->WxTreeCtrl1;
    const uint32_t before = frame->FuseValue;
    tree->SelectItem(FieldItem(*frame, "BODLEVEL"));
    tree->Expand(FieldItem(*frame, "BODLEVEL"));
    PressTreeKey(tree, WXK_DOWN);
    EXPECT_EQ(Said(), "BODLEVEL：掉电检测电压 VCC=4.0 V，未选中");
    PressTreeKey(tree, WXK_DOWN);
    EXPECT_EQ(Said(), "BODLEVEL：掉电检测电压 VCC=2.7 V，已选中");
    PressTreeKey(tree, WXK_UP);
    EXPECT_EQ(Said(), "BODLEVEL：掉电检测电压 VCC=4.0 V，未选中");
    EXPECT_EQ(frame->FuseValue, before);  // nothing chosen on the way

    PressTreeKey(tree, WXK_SPACE);
    EXPECT_EQ(Said(), "BODLEVEL：掉电检测电压 VCC=4.0 V，已选中");
    EXPECT_EQ(LowFuse() & 0x80, 0x00);  // BODLEVEL programmed

    PressTreeKey(tree, WXK_DOWN);
    EXPECT_EQ(LowFuse() & 0x80, 0x00);
    PressTreeKey(tree, WXK_RETURN);
    EXPECT_EQ(Said(), "BODLEVEL：掉电检测电压 VCC=2.7 V，已选中");
    EXPECT_EQ(LowFuse() & 0x80, 0x80);

    // a click on the 4.0 V option's text
    wxRect rect;
    const wxTreeItemId option = OptionItem(*frame, "BODLEVEL", "掉电检测电压 VCC=4.0 V");
    ASSERT_TRUE(tree->GetBoundingRect(option, rect, true));
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent click(type);
        click.SetPosition(rect.GetPosition() + wxPoint(4, rect.height / 2));
        click.m_leftDown = type == wxEVT_LEFT_DOWN;
        click.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(click);
    }
    YieldFor(50);
    EXPECT_TRUE(tree->IsSelected(option));
    EXPECT_EQ(Said(), "BODLEVEL：掉电检测电压 VCC=4.0 V，已选中");
    EXPECT_EQ(LowFuse() & 0x80, 0x00);
}

TEST_F(SpokenGuide, ADeviceChangeEmptiesTheSelectionAndItsText) {
    Choose("CKSEL", "内部 RC 振荡器 4 MHz");
    ASSERT_NE(Said(), "");
    Use("ATtiny13");
    EXPECT_EQ(Said(), "");
    EXPECT_NE(Tree(), nullptr);  // still one tree of that name
}

}  // namespace
