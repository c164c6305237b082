// A programmer on the bus that this user may not open: the box that says the
// programmer is not connected gets a second line on how to allow access.
// Both ways the window reaches it: the signature check and the start of a
// chip operation.
#include "tests/gui_chip/chip_frame_fixture.h"

namespace {

const char* const kNotConnected = "编程器未连接，请检查！";
const char* const kNotConnectedAccessDenied =
    "编程器未连接，请检查！\n已找到编程器，但没有访问权限：请将 "
    "packaging/60-lorvane-usbasp.rules 复制到 /etc/udev/rules.d/（或安装 lorvane "
    "软件包），然后重新插拔编程器。";

struct Situation {
    const char* name;
    void (*make)(lorvane::emu::TestBed&);
    const char* message;
};

// Debian's default for a USB node without the rule: readable, not writable.
void ReadOnlyNode(lorvane::emu::TestBed& bed) {
    bed.setReadOnlyNode(true);
}
// A node the user cannot read either: libusb 0.1 does not list it (sysfs
// still does), libusb-1.0 fails to open it.
void UnreadableNode(lorvane::emu::TestBed& bed) {
    bed.setUnreadableNode(true);
}
void Unplugged(lorvane::emu::TestBed& bed) {
    bed.unplug();
}

void PrintTo(const Situation& s, std::ostream* os) {
    *os << s.name;
}

class ProgrammerNotOpened : public ChipFrameTest, public ::testing::WithParamInterface<Situation> {
protected:
    void ExpectOneBox() {
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].message, GetParam().message);
        EXPECT_EQ(dialogs.shown[0].caption, "出错了！");
        EXPECT_TRUE(HasErrorIcon(dialogs.shown[0].style));
        EXPECT_TRUE(bed->log().empty());  // not a request, not even the disconnect
    }
};

TEST_P(ProgrammerNotOpened, SignatureCheckSaysWhy) {
    GetParam().make(*bed);
    dialogs.Answer(wxID_OK);
    EXPECT_EQ(frame->ReadID(), 0);
    ExpectOneBox();
}

TEST_P(ProgrammerNotOpened, ChipOperationSaysWhy) {
    GetParam().make(*bed);
    dialogs.Answer(wxID_OK);
    EXPECT_FALSE(frame->EraseTarget());
    ExpectOneBox();
}

INSTANTIATE_TEST_SUITE_P(
    Situations, ProgrammerNotOpened,
    ::testing::Values(Situation{"read_only_node", ReadOnlyNode, kNotConnectedAccessDenied},
                      Situation{"unreadable_node", UnreadableNode, kNotConnectedAccessDenied},
                      Situation{"unplugged", Unplugged, kNotConnected}),
    [](const auto& info) { return std::string(info.param.name); });

class AccessGranted : public ChipFrameTest {};

TEST_F(AccessGranted, TheNextCheckWorksWithoutABox) {
    bed->setReadOnlyNode(true);
    dialogs.Answer(wxID_OK);
    ASSERT_EQ(frame->ReadID(), 0);
    bed->setReadOnlyNode(false);
    dialogs.shown.clear();
    EXPECT_EQ(frame->ReadID(), 1);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(U8(frame->ChipID), "1E9307");
}

}  // namespace
