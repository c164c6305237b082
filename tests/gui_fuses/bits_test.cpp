// The bit view on the real window: clicks on the 32 boxes, RefreshFuse, the
// S51 lock boxes and the Default button.
#include "tests/fuses/guide_documents.h"
#include "tests/gui_fuses/fuse_views.h"
#include "tests/support/frame_fixture.h"

#include <string>
#include <vector>

namespace {

class BitView : public FrameTest {
protected:
    std::string DeviceXmlText() const override { return kGuideDevices; }
    void Select(const std::string& device) {
        int index = frame->WxChoice1->FindString(wxString::FromUTF8(device.c_str()), true);
        ASSERT_NE(index, wxNOT_FOUND) << device;
        Choose(frame->WxChoice1, index);
    }
    std::string Label(wxWindow* w) const { return U8(w->GetLabel()); }
    std::vector<std::string> ValueLabels() const {
        return {Label(frame->WxStaticText4), Label(frame->WxStaticText5),
                Label(frame->WxStaticText6), Label(frame->WxStaLockBit)};
    }
};

TEST_F(BitView, UncheckingL7ChangesItsBitItsLabelAndTheLowValueOnly) {
    ASSERT_EQ(frame->FuseValue, 0xE1D9FFu);
    // marks on the other value labels show that the click leaves them alone
    frame->WxStaticText5->SetLabel(wxS("高位值：??"));
    frame->WxStaticText6->SetLabel(wxS("扩展熔丝位：??"));
    frame->WxStaLockBit->SetLabel(wxS("锁定位：??"));
    std::vector<BoxView> before = BitBoxViews(*frame);

    Toggle(frame->WxChkFuseL7, false);
    EXPECT_EQ(frame->FuseValue, 0x61D9FFu);
    EXPECT_EQ(frame->LockValue, 0xFF);
    EXPECT_EQ(ViewOf(frame->WxChkFuseL7), (BoxView{"0 L7", false, true, kRed, true}));
    EXPECT_EQ(ValueLabels(), (std::vector<std::string>{"低位值：61", "高位值：??", "扩展熔丝位：??",
                                                       "锁定位：??"}));
    std::vector<BoxView> after = BitBoxViews(*frame);
    for (size_t i = 1; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;

    Toggle(frame->WxChkFuseL7, true);
    EXPECT_EQ(frame->FuseValue, 0xE1D9FFu);
    EXPECT_EQ(ViewOf(frame->WxChkFuseL7), (BoxView{"1 L7", true, true, kBlue, true}));
    EXPECT_EQ(Label(frame->WxStaticText4), "低位值：E1");
}

TEST_F(BitView, UncheckingBlb12ClearsLockBitFive) {
    Toggle(frame->WxChkBLB12, false);
    EXPECT_EQ(frame->LockValue, 0xDF);
    EXPECT_EQ(frame->FuseValue, 0xE1D9FFu);
    EXPECT_EQ(Label(frame->WxStaLockBit), "锁定位：DF");
    EXPECT_EQ(ViewOf(frame->WxChkBLB12), (BoxView{"0 BLB12", false, true, kRed, true}));
    EXPECT_EQ(Label(frame->WxStaticText4), "低位值：E1");
}

TEST_F(BitView, EveryBoxSetsItsOwnBitAndItsFamilysValueLabel) {
    Select("FIELDS");  // every fuse byte present
    std::vector<wxCheckBox*> boxes = BitBoxes(*frame);
    wxStaticText* labels[4] = {frame->WxStaticText4, frame->WxStaticText5, frame->WxStaticText6,
                               frame->WxStaLockBit};
    const char* prefixes[4] = {"低位值：", "高位值：", "扩展熔丝位：", "锁定位："};
    for (size_t i = 0; i < boxes.size(); ++i) {
        wxCheckBox* box = boxes[i];
        if (!box->IsEnabled()) continue;  // NA7, NA6
        SCOPED_TRACE(U8(box->GetName()));
        const int family = static_cast<int>(i / 8);
        const int bit = 7 - static_cast<int>(i % 8);
        const uint32_t fuses = frame->FuseValue;
        const uint8_t lock = frame->LockValue;
        const bool was = box->GetValue();
        Toggle(box, !was);
        uint32_t fuseBit = family < 3 ? 1u << (16 - 8 * family + bit) : 0;
        uint8_t lockBit = family == 3 ? static_cast<uint8_t>(1u << bit) : 0;
        EXPECT_EQ(frame->FuseValue, fuses ^ fuseBit);
        EXPECT_EQ(frame->LockValue, lock ^ lockBit);
        uint8_t byte = family < 3 ? static_cast<uint8_t>(frame->FuseValue >> (16 - 8 * family))
                                  : frame->LockValue;
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        EXPECT_EQ(Label(labels[family]), std::string(prefixes[family]) + hex);
        EXPECT_EQ(Label(box)[0], was ? '0' : '1');
        EXPECT_EQ(box->GetForegroundColour(), was ? kRed : kBlue);
    }
    EXPECT_EQ(frame->FuseValue, 0xE1D9FFu ^ 0xFFFF07u);
    EXPECT_EQ(frame->LockValue, 0xC0);
}

TEST_F(BitView, DisabledBitsFollowTreeChoicesButCannotBeClicked) {
    Select("FIELDS");
    // the extended byte's bits 7..3 are not editable on this chip
    for (wxCheckBox* box : {frame->WxChkFuseExt7, frame->WxChkFuseExt3})
        EXPECT_EQ(ViewOf(box), (BoxView{"1 NA", true, false, kBlue, true}));
    ASSERT_TRUE(ChooseOption(*frame, "BODLEVEL", "4.3 V"));
    EXPECT_EQ(ViewOf(frame->WxChkFuseExt0), (BoxView{"0 BOD0", false, true, kRed, true}));
    EXPECT_EQ(ViewOf(frame->WxChkFuseExt2), (BoxView{"1 BOD2", true, true, kBlue, true}));
    // RefreshFuse redraws disabled boxes from the bytes but leaves them disabled
    frame->FuseValue = 0xE1D904;
    frame->RefreshFuse();
    EXPECT_EQ(ViewOf(frame->WxChkFuseExt7), (BoxView{"0 NA", false, false, kRed, true}));
    EXPECT_EQ(ViewOf(frame->WxChkFuseExt2), (BoxView{"1 BOD2", true, true, kBlue, true}));
    EXPECT_EQ(Label(frame->WxStaticText6), "扩展熔丝位：04");
    EXPECT_FALSE(frame->WxChkNA7->IsEnabled());
    EXPECT_FALSE(frame->WxChkNA6->IsEnabled());
}

TEST_F(BitView, RefreshFuseRedrawsEveryBoxAndKeepsTheNames) {
    frame->FuseValue = 0x0F00A5;
    frame->LockValue = 0x3C;
    frame->RefreshFuse();
    // the device has no extended fuse byte: it shows no value
    EXPECT_EQ(ValueLabels(), (std::vector<std::string>{"低位值：0F", "高位值：00", "扩展熔丝位：--",
                                                       "锁定位：3C"}));
    std::vector<BoxView> v = BitBoxViews(*frame);
    const char* names[32] = {"L7", "L6", "L5",    "L4",    "L3",    "L2",    "L1",  "L0",
                             "H7", "H6", "H5",    "H4",    "H3",    "H2",    "H1",  "H0",
                             "NA", "NA", "NA",    "NA",    "NA",    "NA",    "NA",  "NA",
                             "NA", "NA", "BLB12", "BLB11", "BLB02", "BLB01", "LB2", "LB1"};
    const uint32_t word = (0x0F00A5u << 8) | 0x3C;  // the four bytes in box order
    for (int i = 0; i < 32; ++i) {
        bool one = ((word >> (31 - i)) & 1) != 0;
        bool enabled = i < 16 || i >= 26;  // DEMO8: no extended byte; NA7, NA6 never
        EXPECT_EQ(v[i], (BoxView{std::string(one ? "1 " : "0 ") + names[i], one, enabled,
                                 one ? kBlue : kRed, true}))
            << i;
    }
    frame->FuseValue = 0xFFFFFF;
    frame->LockValue = 0xFF;
    frame->RefreshFuse();
    EXPECT_EQ(ViewOf(frame->WxChkFuseH6), (BoxView{"1 H6", true, true, kBlue, true}));
    EXPECT_EQ(ViewOf(frame->WxChkLB1), (BoxView{"1 LB1", true, true, kBlue, true}));
}

TEST_F(BitView, S51ChipKeepsOnlyLb2AndLb1AndAMegaChipGetsAllBack) {
    Toggle(frame->WxChkLB1, false);
    Select("DEMO51");
    EXPECT_EQ(ValueLabels(), (std::vector<std::string>{"低位值：00", "高位值：00", "扩展熔丝位：00",
                                                       "锁定位：FF"}));
    for (wxCheckBox* box : {frame->WxChkNA7, frame->WxChkNA6, frame->WxChkBLB12, frame->WxChkBLB11,
                            frame->WxChkBLB02, frame->WxChkBLB01})
        EXPECT_EQ(ViewOf(box), (BoxView{"", true, false, kBlue, true})) << U8(box->GetName());
    EXPECT_EQ(ViewOf(frame->WxChkLB2), (BoxView{"1 LB2", true, true, kBlue, true}));
    EXPECT_EQ(ViewOf(frame->WxChkLB1), (BoxView{"1 LB1", true, true, kBlue, true}));
    for (wxCheckBox* box : BitBoxes(*frame)) {
        if (box == frame->WxChkNA7) break;
        EXPECT_EQ(ViewOf(box), (BoxView{"0 NA", false, false, kRed, true})) << U8(box->GetName());
    }
    Toggle(frame->WxChkLB2, false);
    EXPECT_EQ(frame->LockValue, 0xFD);
    EXPECT_EQ(Label(frame->WxStaLockBit), "锁定位：FD");

    Select("DEMO8");
    EXPECT_EQ(ViewOf(frame->WxChkNA7), (BoxView{"1 NA", true, false, kBlue, true}));
    EXPECT_EQ(ViewOf(frame->WxChkNA6), (BoxView{"1 NA", true, false, kBlue, true}));
    EXPECT_EQ(ViewOf(frame->WxChkBLB12), (BoxView{"1 BLB12", true, true, kBlue, true}));
    EXPECT_EQ(ViewOf(frame->WxChkBLB11), (BoxView{"1 BLB11", true, true, kBlue, true}));
    EXPECT_EQ(ViewOf(frame->WxChkBLB02), (BoxView{"1 BLB02", true, true, kBlue, true}));
    EXPECT_EQ(ViewOf(frame->WxChkBLB01), (BoxView{"1 BLB01", true, true, kBlue, true}));
    EXPECT_EQ(ViewOf(frame->WxChkLB2), (BoxView{"1 LB2", true, true, kBlue, true}));
    EXPECT_EQ(ViewOf(frame->WxChkFuseL7), (BoxView{"1 L7", true, true, kBlue, true}));
    EXPECT_EQ(frame->LockValue, 0xFF);
}

TEST_F(BitView, DefaultRestoresTheFusesAndKeepsTheLockEdits) {
    const std::vector<BoxView> defaults = BitBoxViews(*frame);
    Toggle(frame->WxChkFuseL7, false);
    Toggle(frame->WxChkFuseH0, false);
    Toggle(frame->WxChkFuseL4, true);
    Toggle(frame->WxChkBLB12, false);
    Toggle(frame->WxChkLB1, false);
    ASSERT_EQ(frame->FuseValue, 0x71D8FFu);
    ASSERT_EQ(frame->LockValue, 0xDE);

    Click(frame->WxBtnDefautFuse);
    EXPECT_EQ(frame->FuseValue, 0xE1D9FFu);
    EXPECT_EQ(frame->LockValue, 0xDE);
    EXPECT_EQ(ValueLabels(), (std::vector<std::string>{"低位值：E1", "高位值：D9", "扩展熔丝位：--",
                                                       "锁定位：DE"}));
    std::vector<BoxView> now = BitBoxViews(*frame);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(now[i], defaults[i]) << i;
    EXPECT_EQ(ViewOf(frame->WxChkBLB12), (BoxView{"0 BLB12", false, true, kRed, true}));
    EXPECT_EQ(ViewOf(frame->WxChkLB1), (BoxView{"0 LB1", false, true, kRed, true}));
    EXPECT_EQ(ViewOf(frame->WxChkBLB11), (BoxView{"1 BLB11", true, true, kBlue, true}));
    EXPECT_TRUE(dialogs.shown.empty());
}

// FUSEDefault "E1G9FF" gives every fuse bit set: the value labels show the
// bytes the Default button produced, not the digits of the attribute.
class MalformedDefault : public BitView {
protected:
    std::string DeviceXmlText() const override {
        std::string text = kGuideDevices;
        text.replace(text.find("FUSEDefault=\"E1D9FF\""), 20, "FUSEDefault=\"E1G9FF\"");
        return text;
    }
};

TEST_F(MalformedDefault, ValueLabelsShowTheBytesThatAreWritten) {
    EXPECT_EQ(frame->FuseValue, 0xFFFFFFFFu);
    EXPECT_EQ(Label(frame->WxStaticText4), "低位值：FF");
    Toggle(frame->WxChkFuseL7, false);
    Click(frame->WxBtnDefautFuse);
    EXPECT_EQ(frame->FuseValue, 0xFFFFFFFFu);
    EXPECT_EQ(ValueLabels(), (std::vector<std::string>{"低位值：FF", "高位值：FF", "扩展熔丝位：--",
                                                       "锁定位：FF"}));
    EXPECT_EQ(ViewOf(frame->WxChkFuseL7), (BoxView{"1 L7", true, true, kBlue, true}));
}

}  // namespace
