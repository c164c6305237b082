// A start without a device record (no device.xml anywhere, one that cannot
// be read, or one that lists no chip): the labels show the empty state a start shows, and
// every chip operation is refused with one error box, the chip untouched.
#include <fstream>
#include <functional>

#include "frame/control_ids.h"
#include "tests/gui_chip/chip_frame_fixture.h"

namespace {

struct NoDeviceCase {
    const char* name;
    const char* deviceXml;  // in the working folder; nullptr: none anywhere
    int startupBoxes;       // the list's and the record's reports of the file
};

const NoDeviceCase kFiles[] = {
    {"NotFound", nullptr, 2},
    {"Unreadable", "<devices><class name=\"broken\">", 2},
    {"NoChips", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<devices></devices>\n", 0},
};

// The test main keeps the machine's data folders out of the device.xml
// search: with no file in the working folder none is found, whatever is
// installed.
class NoDevice : public ChipFrameTest, public ::testing::WithParamInterface<NoDeviceCase> {
protected:
    std::string DeviceXmlSource() const override { return std::string(); }
    std::string DeviceXmlText() const override {
        return GetParam().deviceXml == nullptr ? std::string() : GetParam().deviceXml;
    }
    std::string DeviceOnList() const override { return std::string(); }
    void ExpectStartupDialogs() override {
        for (int i = 0; i < GetParam().startupBoxes; ++i) dialogs.Answer(wxID_OK);
    }
};

TEST_P(NoDevice, LabelsShowTheEmptyStateAndNoWidgetName) {
    ASSERT_EQ(dialogs.shown.size(), static_cast<size_t>(GetParam().startupBoxes));
    ASSERT_EQ(frame->WxChoice1->GetCount(), 0u);
    EXPECT_EQ(U8(frame->WxStaticText1->GetLabel()), "芯片特征字：");
    EXPECT_EQ(U8(frame->WxStaFlashSize->GetLabel()), "Flash文件：");
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "");
    EXPECT_EQ(U8(frame->WxStaEEPROMSize->GetLabel()), "EEPROM文件：");
    EXPECT_EQ(U8(frame->WxStaEEPROMPath->GetLabel()), "");
    // No window of the frame, on any page, shows a widget's name as its text.
    std::function<void(wxWindow*)> walk = [&walk](wxWindow* w) {
        for (wxWindow* child : w->GetChildren()) {
            const std::string label = U8(child->GetLabel());
            if (child->IsShown()) {
                EXPECT_NE(label.rfind("Wx", 0), 0u) << child->GetName() << " shows " << label;
            }
            walk(child);
        }
    };
    walk(frame);
}

TEST_P(NoDevice, EveryChipOperationIsRefusedWithOneBox) {
    bed->setFuses({0xE4, 0xD9, 0xFF});
    bed->setFlash(0x100, {0x12, 0x34});
    bed->setEeprom(0x10, {0x56});
    bed->setLockByte(0xFC);
    const lorvane::emu::ChipState before = bed->chipState();
    for (wxCheckBox* box : {frame->WxChkReadID, frame->WxChkChipErasure, frame->WxChkChipBlank,
                            frame->WxChkChipFlashBurn, frame->WxChkVerifyFlash,
                            frame->WxChkFuseBurn, frame->WxChkChipLock})
        box->SetValue(true);
    struct Operation {
        const char* name;
        std::function<void()> start;
    };
    const auto button = [this](wxButton* USBASPFrm::*b) { return [this, b] { Click(frame->*b); }; };
    const auto tool = [this](int id) { return [this, id] { ClickTool(id); }; };
    const Operation operations[] = {
        {"编程", button(&USBASPFrm::WxBtnPrograme)},
        {"编程 tool", tool(ID_WXTBPROGRAMING)},
        {"读FLASH", tool(ID_WXTBREADFLASH)},
        {"读EEPROM", tool(ID_WXTBREADEEPROM)},
        {"读识别字", button(&USBASPFrm::WxBtnReadID)},
        {"擦除", button(&USBASPFrm::WxBtnErasure)},
        {"复位", button(&USBASPFrm::WxBtnResetMCU)},
        {"读熔丝位", button(&USBASPFrm::WxBtnReadFuse)},
        {"写熔丝位", button(&USBASPFrm::WxBtnWriteFuse)},
        {"读熔丝位 tool", tool(ID_WXTBREADFUSE)},
        {"写熔丝位 tool", tool(ID_WXTBWRITEFUSE)},
        {"读锁定位", button(&USBASPFrm::WxBtnReadLockBit)},
        {"写锁定位", button(&USBASPFrm::WxBtnWriteLockBit)},
        {"读校准字", button(&USBASPFrm::WxBtnReadClock)},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        dialogs.shown.clear();
        dialogs.Answer(wxID_OK);
        op.start();
        // Whatever a started run would do next happens on the timer.
        YieldFor(150);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_TRUE(HasErrorIcon(dialogs.shown[0].style));
        EXPECT_EQ(dialogs.shown[0].message.rfind("没有加载器件信息", 0), 0u)
            << dialogs.shown[0].message;
        EXPECT_EQ(frame->ProgStatus, 0);
        const lorvane::emu::ChipState after = bed->chipState();
        EXPECT_TRUE(after.flash == before.flash);
        EXPECT_TRUE(after.eeprom == before.eeprom);
        EXPECT_EQ(bed->fuses(), (std::array<uint8_t, 3>{0xE4, 0xD9, 0xFF}));
        EXPECT_EQ(bed->lockByte(), 0xFC);
    }
}

// Memories without a size take no file: the load tools say why before any
// dialog, a file named at start or reloaded is not taken, and no path label
// names a file whose bytes are in no image.
TEST_P(NoDevice, NoFileIsLoaded) {
    const std::string hex = WorkDir() + "/blink.hex";
    std::ofstream(hex) << ":0400000012345678C6\n:00000001FF\n";
    const size_t before = dialogs.shown.size();
    for (const int tool : {ID_WXTBOPENFLASH, ID_WXTBOPENEEPROM}) {
        dialogs.Answer(wxID_OK);
        ClickTool(tool);
    }
    dialogs.Answer(wxID_OK);
    frame->OpenFileAt(wxString::FromUTF8(hex.c_str()));
    ASSERT_EQ(dialogs.shown.size(), before + 3);
    for (size_t i = before; i < dialogs.shown.size(); ++i) {
        EXPECT_TRUE(HasErrorIcon(dialogs.shown[i].style));
        EXPECT_NE(dialogs.shown[i].message.find("无法加载文件"), std::string::npos)
            << dialogs.shown[i].message;
    }
    EXPECT_EQ(frame->FlashDataLen, 0);
    EXPECT_TRUE(frame->FlashFilePath.empty());
    EXPECT_TRUE(frame->EEPROMFilePath.empty());
    EXPECT_EQ(U8(frame->WxStaFlashPath->GetLabel()), "");
}

INSTANTIATE_TEST_SUITE_P(Files, NoDevice, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<NoDeviceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
