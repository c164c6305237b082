// The page "关于" on the virtual USBasp: the program and version, the
// device.xml the list came from with its number of chips, the programmer on
// the bus now (found again whenever the page is shown), the settings file.
#include <wx/bookctrl.h>

#include "devices/device_file.h"
#include "platform/command_line.h"
#include "tests/gui_chip/chip_frame_fixture.h"
#include "usbasp/link_claim.h"

namespace {

class AboutPage : public ChipFrameTest {
protected:
    std::string Shown() {
        // As a click on the tab: the page changes and the frame hears of it.
        frame->WxNotebookMain->ChangeSelection(0);
        frame->WxNotebookMain->SetSelection(
            static_cast<size_t>(frame->WxNotebookMain->FindPage(frame->WxPageAbout)));
        YieldFor(0);
        return U8(frame->WxEdit5->GetValue());
    }
};

TEST_F(AboutPage, NamesTheProgramTheDeviceFileAndTheProgrammerOnTheBus) {
    const std::string text = Shown();
    EXPECT_EQ(text.rfind("Lorvane " + lorvane::programVersion() + "\n", 0), 0u) << text;

    std::vector<std::string> names;
    ASSERT_EQ(lorvane::listDeviceNames(WorkDir() + "/device.xml", names),
              lorvane::DeviceFileStatus::kOk);
    EXPECT_NE(text.find("器件库：" + WorkDir() + "/device.xml（" + std::to_string(names.size()) +
                        " 种芯片）"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("编程器：www.fischl.de USBasp（USB 16C0:05DC，版本 1.04）\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("设置文件：" + ConfigHome() + "/lorvane/"), std::string::npos) << text;
    EXPECT_NE(text.find("udev"), std::string::npos);
    EXPECT_NE(text.find("scripts/run --virtual"), std::string::npos);
}

TEST_F(AboutPage, FollowsTheProgrammerBetweenShowings) {
    bed->unplug();
    std::string text = Shown();
    EXPECT_NE(text.find("编程器：未找到"), std::string::npos) << text;
    EXPECT_EQ(text.find("16C0:05DC"), std::string::npos) << text;

    bed->plug();
    text = Shown();
    EXPECT_NE(text.find("编程器：www.fischl.de USBasp（USB 16C0:05DC"), std::string::npos) << text;

    bed->setReadOnlyNode(true);
    text = Shown();
    EXPECT_NE(text.find("编程器：已找到，但当前用户没有访问权限"), std::string::npos) << text;
}

TEST_F(AboutPage, SaysTheProgrammerIsInUseWhileATransferHoldsTheLink) {
    // As a transfer holds it: claimed here, handed to a worker that has not
    // taken it yet, so that no thread may touch the handle.
    lorvane::UsbaspClaim claim;
    ASSERT_TRUE(claim);
    const uint64_t token = claim.handOver();
    std::string text = Shown();
    EXPECT_NE(text.find("编程器：正在使用中\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("16C0:05DC"), std::string::npos) << text;
    lorvane::usbaspCancelHandOver(token);
    text = Shown();
    EXPECT_NE(text.find("编程器：www.fischl.de USBasp（USB 16C0:05DC"), std::string::npos) << text;
}

TEST_F(AboutPage, GivesTheSerialOfAProgrammerThatHasOne) {
    bed->unplug();
    lorvane::emu::NodeInfo other;
    other.devnum = 3;
    other.serial = "LV-0042";
    bed->addDevice(other);
    const std::string text = Shown();
    EXPECT_NE(text.find("编程器：www.fischl.de USBasp（USB 16C0:05DC，版本 1.04，序列号 LV-0042）"),
              std::string::npos)
        << text;
}

TEST_F(AboutPage, IsWrittenAtStartWithoutAnotherDiscovery) {
    // The constructor's own discovery found the programmer; the page already says so.
    const std::string text = U8(frame->WxEdit5->GetValue());
    EXPECT_NE(text.find("编程器：www.fischl.de USBasp"), std::string::npos) << text;
}

class AboutPageWithoutDeviceFile : public AboutPage {
protected:
    std::string DeviceXmlSource() const override { return std::string(); }
    std::string DeviceOnList() const override { return std::string(); }
    void ExpectStartupDialogs() override {
        // Both the list and the record loader report the missing file.
        dialogs.Answer(wxID_OK);
        dialogs.Answer(wxID_OK);
    }
};

TEST_F(AboutPageWithoutDeviceFile, SaysTheDeviceFileCouldNotBeRead) {
    const std::string text = Shown();
    EXPECT_NE(text.find("器件库：未能读取 "), std::string::npos) << text;
    EXPECT_EQ(text.find("种芯片"), std::string::npos) << text;
}

}  // namespace
