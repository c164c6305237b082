// The guided tree on the real window, with the format's example device file
// and the fuse editor's own test chips.
#include "tests/fuses/guide_documents.h"
#include "tests/gui_fuses/fuse_views.h"
#include "tests/support/frame_fixture.h"

#include "frame/images/Fuse.xpm"
#include "frame/images/Option_NotSelect.xpm"
#include "frame/images/Option_Select.xpm"

#include <wx/imaglist.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

class Guide : public FrameTest {
protected:
    std::string DeviceXmlText() const override { return kGuideDevices; }

    void Select(const std::string& device) {
        int index = frame->WxChoice1->FindString(wxString::FromUTF8(device.c_str()), true);
        ASSERT_NE(index, wxNOT_FOUND) << device;
        Choose(frame->WxChoice1, index);
        ASSERT_EQ(U8(frame->DeviceName), device);
    }
    void ChooseOrFail(const std::string& field, const std::string& text) {
        ASSERT_TRUE(ChooseOption(*frame, field, text)) << field << " / " << text;
    }
    // Rewrites the device file under the running window.
    void RewriteDeviceFile(const std::string& text) {
        std::ofstream(WorkDir() + "/device.xml", std::ios::binary | std::ios::trunc) << text;
    }
    std::string Label(wxWindow* w) const { return U8(w->GetLabel()); }
};

// Pixels and transparency of an image the way the tree's list holds it.
std::vector<unsigned char> Pixels(const wxBitmap& bitmap) {
    wxImage image = bitmap.ConvertToImage();
    std::vector<unsigned char> p(image.GetData(), image.GetData() + 16 * 16 * 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) p.push_back(image.IsTransparent(x, y) ? 1 : 0);
    return p;
}

TEST_F(Guide, Demo8AtStartUpShowsCkselAndTheFirstSutTable) {
    std::vector<FieldView> tree = GuideTree(*frame);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].name, "CKSEL");
    EXPECT_EQ(tree[1].name, "SUT");
    for (const FieldView& field : tree) {
        EXPECT_EQ(field.image, kFieldImage) << field.name;
        EXPECT_FALSE(field.expanded) << field.name;
        for (const OptionView& o : field.options) EXPECT_EQ(o.image, o.selectedImage) << o.text;
    }
    ASSERT_EQ(tree[0].options.size(), 2u);
    EXPECT_EQ(tree[0].options[0].text, "option A");
    EXPECT_EQ(tree[0].options[0].image, kSelectedImage);
    EXPECT_EQ(tree[0].options[1].text, "option B");
    EXPECT_EQ(tree[0].options[1].image, kNotSelectedImage);
    EXPECT_EQ(OptionTexts(*frame, "SUT"), (Texts{"first 00", "first 01", "first 10", "first 11"}));
    EXPECT_EQ(MarkedOptions(*frame, "SUT"), Texts{"first 10"});

    // the hidden root and the image list: not selected, selected, field
    EXPECT_EQ(U8(frame->WxTreeCtrl1->GetItemText(frame->FuseTreeRoot)), "Fuse Set");
    EXPECT_EQ(frame->WxTreeCtrl1->GetRootItem(), frame->FuseTreeRoot);
    wxImageList* images = frame->WxTreeCtrl1->GetImageList();
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->GetImageCount(), 3);
    const char* const* xpms[3] = {Option_NotSelect, Option_Select, Fuse};
    for (int i = 0; i < 3; ++i) {
        int w = 0, h = 0;
        images->GetSize(i, w, h);
        EXPECT_EQ(wxSize(w, h), wxSize(16, 16)) << i;
        EXPECT_EQ(Pixels(images->GetBitmap(i)), Pixels(wxBitmap(xpms[i]))) << i;
    }
}

TEST_F(Guide, OptionBSetsTheLowFuseAndKeepsTheSutMark) {
    ChooseOrFail("CKSEL", "option B");
    EXPECT_EQ(frame->FuseValue, 0xE2D9FFu);
    EXPECT_EQ(Label(frame->WxStaticText4), "低位值：E2");
    EXPECT_EQ(ViewOf(frame->WxChkFuseL1), (BoxView{"1 L1", true, true, kBlue, true}));
    EXPECT_EQ(ViewOf(frame->WxChkFuseL0), (BoxView{"0 L0", false, true, kRed, true}));
    EXPECT_EQ(MarkedOptions(*frame, "CKSEL"), Texts{"option B"});
    EXPECT_EQ(OptionTexts(*frame, "SUT"), (Texts{"first 00", "first 01", "first 10", "first 11"}));
    EXPECT_EQ(MarkedOptions(*frame, "SUT"), Texts{"first 10"});
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Guide, BitEditsMoveTheMarksAndSwitchTheSutTable) {
    Toggle(frame->WxChkFuseL5, false);  // SUT bits 10 -> 00
    EXPECT_EQ(frame->FuseValue, 0xC1D9FFu);
    EXPECT_EQ(MarkedOptions(*frame, "SUT"), Texts{"first 00"});
    EXPECT_EQ(MarkedOptions(*frame, "CKSEL"), Texts{"option A"});

    Toggle(frame->WxChkFuseL1, true);  // CKSEL 0011: no option, the second table
    EXPECT_EQ(frame->FuseValue, 0xC3D9FFu);
    EXPECT_EQ(MarkedOptions(*frame, "CKSEL"), Texts{});
    EXPECT_EQ(OptionTexts(*frame, "SUT"),
              (Texts{"second 00", "second 01", "second 10", "second 11"}));
    EXPECT_EQ(MarkedOptions(*frame, "SUT"), Texts{"second 00"});

    ChooseOrFail("SUT", "second 11");
    EXPECT_EQ(frame->FuseValue, 0xF3D9FFu);
    EXPECT_EQ(Label(frame->WxStaticText4), "低位值：F3");
    EXPECT_EQ(MarkedOptions(*frame, "SUT"), Texts{"second 11"});
    EXPECT_TRUE(frame->WxChkFuseL5->GetValue());

    ChooseOrFail("CKSEL", "option A");  // back to the first table, SUT bits kept
    EXPECT_EQ(frame->FuseValue, 0xF1D9FFu);
    EXPECT_EQ(OptionTexts(*frame, "SUT"), (Texts{"first 00", "first 01", "first 10", "first 11"}));
    EXPECT_EQ(MarkedOptions(*frame, "SUT"), Texts{"first 11"});
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Guide, LockFieldClearsLb2AndLb1) {
    Select("FIELDS");
    EXPECT_EQ(MarkedOptions(*frame, "LB"), Texts{"无锁定"});
    ChooseOrFail("LB", "禁止编程和校验");
    EXPECT_EQ(frame->LockValue, 0xFC);
    EXPECT_EQ(frame->FuseValue, 0xE1D9FFu);
    EXPECT_EQ(Label(frame->WxStaLockBit), "锁定位：FC");
    EXPECT_EQ(ViewOf(frame->WxChkLB2), (BoxView{"0 LB2", false, true, kRed, true}));
    EXPECT_EQ(ViewOf(frame->WxChkLB1), (BoxView{"0 LB1", false, true, kRed, true}));
    EXPECT_EQ(ViewOf(frame->WxChkBLB01), (BoxView{"1 BLB01", true, true, kBlue, true}));
    EXPECT_EQ(MarkedOptions(*frame, "LB"), Texts{"禁止编程和校验"});

    ChooseOrFail("LB", "禁止编程");
    EXPECT_EQ(frame->LockValue, 0xFE);
    EXPECT_EQ(Label(frame->WxStaLockBit), "锁定位：FE");
}

TEST_F(Guide, FieldItemsAndReservedOptionsChangeNothing) {
    Select("FIELDS");
    ChooseOrFail("BODLEVEL", "4.3 V");
    const uint32_t fuses = frame->FuseValue;
    const uint8_t lock = frame->LockValue;
    const std::vector<FieldView> before = GuideTree(*frame);
    const std::vector<BoxView> boxes = BitBoxViews(*frame);

    ChooseItem(*frame, FieldItem(*frame, "CKSEL"));
    ChooseItem(*frame, FieldItem(*frame, "BODLEVEL"));
    wxTreeItemId reserved = OptionItem(*frame, "BODLEVEL", "保留");
    ASSERT_TRUE(reserved.IsOk());
    ChooseItem(*frame, reserved);
    ChooseOrFail("SUT", "保留");
    ChooseOrFail("LB", "保留");
    ChooseOrFail("CKSEL", "保留");

    EXPECT_EQ(frame->FuseValue, fuses);
    EXPECT_EQ(frame->LockValue, lock);
    std::vector<FieldView> after = GuideTree(*frame);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        for (size_t k = 0; k < after[i].options.size(); ++k)
            EXPECT_EQ(after[i].options[k].image, before[i].options[k].image)
                << after[i].name << " " << after[i].options[k].text;
    }
    EXPECT_EQ(BitBoxViews(*frame), boxes);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Guide, HiddenFieldHasNoItemButItsBitsStayEditable) {
    Select("FIELDS");
    EXPECT_EQ(FieldNames(*frame),
              (Texts{"CKSEL", "SUT", "BOOTRST", "BOOTSZ", "WIDTH2", "BODLEVEL", "LB"}));
    // SPIEN, high fuse bit 5, is programmed by default and hidden from the tree
    EXPECT_EQ(ViewOf(frame->WxChkFuseH5), (BoxView{"0 SPIEN", false, true, kRed, true}));
    Toggle(frame->WxChkFuseH5, true);
    EXPECT_EQ(frame->FuseValue, 0xE1F9FFu);
    EXPECT_EQ(Label(frame->WxStaticText5), "高位值：F9");
    EXPECT_EQ(FieldNames(*frame).size(), 7u);
}

TEST_F(Guide, FieldsOfEveryWidthAndByte) {
    Select("FIELDS");
    EXPECT_EQ(MarkedOptions(*frame, "BOOTRST"), Texts{"未编程（1）"});
    EXPECT_EQ(MarkedOptions(*frame, "BOOTSZ"), Texts{"1024 字"});
    EXPECT_EQ(MarkedOptions(*frame, "WIDTH2"), Texts{"三"});
    EXPECT_EQ(MarkedOptions(*frame, "BODLEVEL"), Texts{"关闭"});
    struct Step {
        const char *field, *option;
        uint32_t fuses;
    } steps[] = {
        {"BOOTRST", "已编程（0）", 0xE1D8FF}, {"BOOTSZ", "256 字", 0xE1DCFF},
        {"WIDTH2", "二", 0xE1D4FF},           {"BODLEVEL", "2.7 V", 0xE1D4FD},
        {"BODLEVEL", "4.3 V", 0xE1D4FC},      {"SUT", "慢速", 0xD1D4FC},
    };
    for (const Step& s : steps) {
        ChooseOrFail(s.field, s.option);
        EXPECT_EQ(frame->FuseValue, s.fuses) << s.field << " " << s.option;
        EXPECT_EQ(MarkedOptions(*frame, s.field), Texts{s.option});
    }
    EXPECT_EQ(Label(frame->WxStaticText4), "低位值：D1");
    EXPECT_EQ(Label(frame->WxStaticText5), "高位值：D4");
    EXPECT_EQ(Label(frame->WxStaticText6), "扩展熔丝位：FC");
}

TEST_F(Guide, SharedSutTextTakesTheFirstTablesValueAndTheMarkShowsTheBits) {
    Select("FIELDS");
    ChooseOrFail("CKSEL", "外部晶体");  // CKSEL 0101: the second table
    EXPECT_EQ(frame->FuseValue, 0xE5D9FFu);
    EXPECT_EQ(OptionTexts(*frame, "SUT"), (Texts{"中速", "快速", "最慢", "保留"}));
    EXPECT_EQ(MarkedOptions(*frame, "SUT"), Texts{"最慢"});

    // "快速" is 00 in the first table and 01 in the second: the first wins
    ChooseOrFail("SUT", "快速");
    EXPECT_EQ(frame->FuseValue, 0xC5D9FFu);
    EXPECT_FALSE(frame->WxChkFuseL5->GetValue());
    EXPECT_FALSE(frame->WxChkFuseL4->GetValue());
    // SUT 00 is "中速" in the table that applies: the mark says what the bits are
    EXPECT_EQ(MarkedOptions(*frame, "SUT"), Texts{"中速"});
}

TEST_F(Guide, ReservedClockSourceLeavesNoStartUpOptionToChoose) {
    Select("FIELDS");
    for (wxCheckBox* box : {frame->WxChkFuseL1, frame->WxChkFuseL2, frame->WxChkFuseL3})
        Toggle(box, true);  // CKSEL 1111
    EXPECT_EQ(frame->FuseValue, 0xEFD9FFu);
    EXPECT_EQ(MarkedOptions(*frame, "CKSEL"), Texts{"保留"});
    EXPECT_EQ(OptionTexts(*frame, "SUT"), (Texts{"保留", "保留", "保留", "保留"}));
    EXPECT_EQ(MarkedOptions(*frame, "SUT"), Texts{});
    ChooseItem(*frame, OptionItem(*frame, "SUT", "保留"));
    EXPECT_EQ(frame->FuseValue, 0xEFD9FFu);

    Toggle(frame->WxChkFuseL3, false);  // CKSEL 0111: still none
    Toggle(frame->WxChkFuseL1, false);  // CKSEL 0101: the second table again
    EXPECT_EQ(OptionTexts(*frame, "SUT"), (Texts{"中速", "快速", "最慢", "保留"}));
    EXPECT_EQ(MarkedOptions(*frame, "SUT"), Texts{"最慢"});
}

TEST_F(Guide, FieldsOutsideTheFormatChangeNoByteAndShowNoMark) {
    Select("ODDMASKS");
    EXPECT_EQ(FieldNames(*frame), (Texts{"ZERO", "WIDE", "GAP", "NOBYTE", "BADVALUE"}));
    for (const FieldView& f : GuideTree(*frame)) EXPECT_EQ(MarkedOptions(*frame, f.name), Texts{});
    const std::vector<BoxView> boxes = BitBoxViews(*frame);
    for (const FieldView& f : GuideTree(*frame)) {
        for (const OptionView& o : f.options) {
            if (f.name == "BADVALUE" && o.text == "正常零") continue;
            ChooseOrFail(f.name, o.text);
            EXPECT_EQ(frame->FuseValue, 0xFFFFFFu) << f.name << " " << o.text;
            EXPECT_EQ(frame->LockValue, 0xFF) << f.name << " " << o.text;
            EXPECT_EQ(MarkedOptions(*frame, f.name), Texts{}) << f.name << " " << o.text;
        }
    }
    EXPECT_EQ(BitBoxViews(*frame), boxes);
    ChooseOrFail("BADVALUE", "正常零");  // a good option of the same field still works
    EXPECT_EQ(frame->FuseValue, 0xFFCFFFu);
    EXPECT_EQ(MarkedOptions(*frame, "BADVALUE"), Texts{"正常零"});
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Guide, OptionGoneFromTheFileChangesNothing) {
    std::string changed = kGuideDevices;
    changed.replace(changed.find("option B"), 8, "option C");
    RewriteDeviceFile(changed);
    ChooseOrFail("CKSEL", "option B");
    EXPECT_EQ(frame->FuseValue, 0xE1D9FFu);
    EXPECT_EQ(MarkedOptions(*frame, "CKSEL"), Texts{"option A"});
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Guide, BrokenFileGivesTheMessageAndChangesNoByte) {
    RewriteDeviceFile("<devices><class><type name=\"MEGA\"><IC name=\"DEMO8\">");
    const std::string message = "加载器件配置信息失败！路径" + WorkDir() + "/device.xml";
    dialogs.Answer(wxID_OK);
    ChooseOrFail("CKSEL", "option B");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, message);
    EXPECT_EQ(dialogs.shown[0].caption, "出错了！");
    EXPECT_TRUE(HasErrorIcon(dialogs.shown[0].style));
    EXPECT_EQ(frame->FuseValue, 0xE1D9FFu);
    EXPECT_EQ(MarkedOptions(*frame, "CKSEL"), Texts{"option A"});

    // a bit edit still changes its bit; the tree keeps its state
    dialogs.Answer(wxID_OK);
    Toggle(frame->WxChkFuseL5, false);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].message, message);
    EXPECT_EQ(frame->FuseValue, 0xC1D9FFu);
    EXPECT_EQ(MarkedOptions(*frame, "SUT"), Texts{"first 10"});
    std::remove((WorkDir() + "/device.xml").c_str());
    dialogs.Answer(wxID_OK);
    ChooseOrFail("SUT", "first 01");
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].message, message);
    EXPECT_EQ(frame->FuseValue, 0xC1D9FFu);
}

TEST_F(Guide, DefaultRebuildsTheTreeAndItsMarksShowTheKeptLockByte) {
    Select("FIELDS");
    ChooseOrFail("LB", "禁止编程");
    ChooseOrFail("BOOTSZ", "128 字");
    ChooseOrFail("CKSEL", "外部晶体");
    ASSERT_TRUE(FieldItem(*frame, "CKSEL").IsOk());
    frame->WxTreeCtrl1->Expand(FieldItem(*frame, "CKSEL"));
    Click(frame->WxBtnDefautFuse);
    EXPECT_EQ(frame->FuseValue, 0xE1D9FFu);
    EXPECT_EQ(frame->LockValue, 0xFE);
    EXPECT_FALSE(frame->WxTreeCtrl1->IsExpanded(FieldItem(*frame, "CKSEL")));
    EXPECT_EQ(MarkedOptions(*frame, "CKSEL"), Texts{"内部 1 MHz"});
    EXPECT_EQ(MarkedOptions(*frame, "BOOTSZ"), Texts{"1024 字"});
    EXPECT_EQ(OptionTexts(*frame, "SUT"), (Texts{"快速", "慢速", "很慢", "保留"}));
    EXPECT_EQ(MarkedOptions(*frame, "LB"), Texts{"禁止编程"});
    EXPECT_EQ(Label(frame->WxStaLockBit), "锁定位：FE");
}

TEST_F(Guide, ChipsWithoutFusesHaveAnEmptyTree) {
    Select("DEMO51");
    EXPECT_TRUE(GuideTree(*frame).empty());
    EXPECT_TRUE(frame->FuseTreeRoot.IsOk());
    Select("DEMO8");
    EXPECT_EQ(FieldNames(*frame), (Texts{"CKSEL", "SUT"}));
}

TEST_F(Guide, MembersForBinaryTextAndFieldPosition) {
    EXPECT_EQ(U8(frame->BYTE2Bin(2, 3)), "10");
    EXPECT_EQ(U8(frame->BYTE2Bin(5, 7)), "101");
    EXPECT_EQ(U8(frame->BYTE2Bin(1, 15)), "0001");
    EXPECT_EQ(U8(frame->BYTE2Bin(1, 1)), "1");
    EXPECT_EQ(frame->GetFusePos(0x30), 4);
    EXPECT_EQ(frame->GetFusePos(0), 8);
    wxString mask, fuse;
    EXPECT_EQ(U8(frame->SelectFuseValue(wxS("SUT"), wxS("first 01"), &mask, &fuse)), "01");
    EXPECT_EQ(U8(mask), "30");
    EXPECT_EQ(U8(fuse), "FUSEL");
}

}  // namespace
