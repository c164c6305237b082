// A window bound to one of two programmers: it works with that one only, the
// About page lists both, and a bound programmer that is missing or held by
// another window is reported without touching any other.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "tests/gui_chip/chip_frame_fixture.h"
#include "usbasp/usbasp.h"

namespace {

class Binding : public ChipFrameTest {
protected:
    void SetUp() override {
        ChipFrameTest::SetUp();
        lorvane::emu::NodeInfo node;
        node.devnum = 7;  // port 1-6
        node.serial = "LV-0002";
        second = bed->addDevice(node, "ATmega8");
    }
    void TearDown() override {
        usbaspBindProgrammer("");
        ChipFrameTest::TearDown();
    }
    std::string About() {
        frame->WxNotebookMain->ChangeSelection(0);
        frame->WxNotebookMain->SetSelection(
            static_cast<size_t>(frame->WxNotebookMain->FindPage(frame->WxPageAbout)));
        YieldFor(0);
        return U8(frame->WxEdit5->GetValue());
    }
    void ForgetBoth() {
        bed->clearLog(0);
        bed->clearLog(second);
    }
    int second = 0;
};

TEST_F(Binding, TheBoundProgrammerIsTheOnlyOneUsed) {
    usbaspBindProgrammer("LV-0002");
    ForgetBoth();
    EXPECT_EQ(frame->ReadID(), 1);
    EXPECT_TRUE(bed->vendorLog(0).empty()) << "the other programmer was used";
    EXPECT_FALSE(bed->vendorLog(second).empty());
    EXPECT_TRUE(dialogs.shown.empty());
    const std::string text = About();
    EXPECT_NE(text.find("本窗口绑定的编程器：LV-0002\n"), std::string::npos) << text;
    EXPECT_NE(text.find("找到的 USBasp（2 个）：\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  序列号 LV-0002，端口 1-6（本窗口使用中）\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  无序列号，端口 1-1\n"), std::string::npos) << text;
}

TEST_F(Binding, ByPathTheProgrammerWithoutSerialIsUsed) {
    usbaspBindProgrammer("1-1");
    ForgetBoth();
    EXPECT_EQ(frame->ReadID(), 1);
    EXPECT_FALSE(bed->vendorLog(0).empty());
    EXPECT_TRUE(bed->vendorLog(second).empty());
}

struct Refusal {
    const char* name;
    const char* bound;
    bool heldElsewhere;  // the bound one is held by another window
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class Refused : public Binding, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refused, SaysWhyAndTouchesNoProgrammer) {
    const Refusal& r = GetParam();
    int outside = -1;
    if (r.heldElsewhere) {
        outside = open("/sys/bus/usb/devices/1-6", O_RDONLY | O_DIRECTORY);
        ASSERT_GE(outside, 0);
        ASSERT_EQ(flock(outside, LOCK_EX | LOCK_NB), 0);
    }
    usbaspBindProgrammer(r.bound);
    ForgetBoth();
    dialogs.Answer(wxID_OK);
    EXPECT_FALSE(frame->EraseTarget());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, r.message);
    EXPECT_EQ(dialogs.shown[0].caption, "出错了！");
    EXPECT_TRUE(bed->log(0).empty());
    EXPECT_TRUE(bed->log(second).empty());
    if (outside >= 0) close(outside);
}

INSTANTIATE_TEST_SUITE_P(
    Programmers, Refused,
    ::testing::Values(Refusal{"NoSuchSerial", "LV-0009", false,
                              "未找到本窗口绑定的编程器 LV-0009，请检查！\n"
                              "没有使用其他编程器；“关于”页列出了找到的编程器。"},
                      Refusal{"HeldByAnotherWindow", "LV-0002", true,
                              "编程器正被另一个窗口使用！\n"
                              "请关闭那个窗口，或为本窗口选择另一个编程器。"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
