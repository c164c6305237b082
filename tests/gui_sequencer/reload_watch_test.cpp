// The idle tick's reload watch: one question per change of a loaded file,
// none during a run, and a deleted file ends in the open failure.
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>

#include "tests/gui_sequencer/run_fixture.h"

namespace {

class ReloadWatch : public RunTest {
protected:
    // Rewrites the file with new bytes and moves its time forward.
    void Change(const std::string& path, const Bytes& bytes, int seconds) {
        const std::string hex = MakeHex("next.hex", {{0, bytes}});
        ASSERT_EQ(std::rename(hex.c_str(), path.c_str()), 0);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        struct utimbuf t {};
        t.actime = t.modtime = st.st_mtime + seconds;
        ASSERT_EQ(utime(path.c_str(), &t), 0);
    }
    std::string path;
    void SetUp() override {
        RunTest::SetUp();
        if (HasFatalFailure()) return;
        path = MakeHex("prog.hex", {{0, {0x01, 0x02}}});
        LoadThroughDialog(USBASPFrm::FLASH, path);
        frame->WxChkReloadFlash->SetValue(true);
    }
};

TEST_F(ReloadWatch, OneQuestionPerChangeNoKeepsTheImageYesReloads) {
    Tick();
    EXPECT_EQ(dialogs.shown.size(), 1u) << "an unchanged file was offered";
    Change(path, {0x0A, 0x0B, 0x0C}, 10);
    dialogs.Answer(wxID_NO);
    Tick();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].message, "Flash文件有更新，是否重新加载？");
    EXPECT_EQ(dialogs.shown[1].caption, "文件重载");
    EXPECT_TRUE(HasQuestionIcon(dialogs.shown[1].style));
    EXPECT_EQ(frame->FlashBuf[0], 0x01);
    Tick();
    Tick();
    EXPECT_EQ(dialogs.shown.size(), 2u) << "asked again without a new change";

    Change(path, {0x0D, 0x0E, 0x0F, 0x10}, 20);
    dialogs.Answer(wxID_YES);
    Tick();
    EXPECT_EQ(frame->FlashBuf[0], 0x0D);
    EXPECT_EQ(frame->FlashDataLen, 4);
    Tick();
    EXPECT_EQ(dialogs.shown.size(), 3u);
}

TEST_F(ReloadWatch, AChangeDuringARunIsOfferedAfterIt) {
    Change(path, {0x0A}, 10);
    frame->ProgStatus = 99;  // a state that does nothing: the run is not idle
    Tick();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    frame->ProgStatus = 0;
    dialogs.Answer(wxID_NO);
    Tick();
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(ReloadWatch, NestedTicksInsideTheQuestionDoNotAskAgain) {
    Change(path, {0x0A}, 10);
    int nested = 0;
    dialogs.whileShown = [&](const ShownDialog&) {
        if (nested++ < 3) Tick();
    };
    dialogs.Answer(wxID_NO);
    Tick();
    dialogs.whileShown = nullptr;
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(ReloadWatch, ADeletedFileIsOfferedAndThenCannotBeOpened) {
    ASSERT_EQ(std::remove(path.c_str()), 0);
    dialogs.Answer(wxID_YES);
    dialogs.Answer(wxID_OK);
    Tick();
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].message, "文件打开失败！");
    EXPECT_EQ(frame->FlashBuf[0], 0x01);
    Tick();
    EXPECT_EQ(dialogs.shown.size(), 3u);
}

// A watched file rewritten with a wrong checksum: Yes shows the line's error
// and keeps the image the window shows; the same change is not offered
// again, a later good one is.
TEST_F(ReloadWatch, AFileThatTurnsMalformedKeepsTheImageAndIsNotOfferedAgain) {
    Change(path, {0x0A, 0x0B, 0x0C}, 10);
    std::string text = ReadFile(path);
    const size_t second = text.find('\n') + 1;  // the data record
    const size_t end = text.find('\n', second);
    text[end - 1] = text[end - 1] == '0' ? '1' : '0';  // its checksum's last digit
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    WriteFile("prog.hex", Bytes(text.begin(), text.end()));
    struct utimbuf t {};
    t.actime = t.modtime = st.st_mtime;
    ASSERT_EQ(utime(path.c_str(), &t), 0);
    const int32_t loadedTime = frame->FlashFileTime;

    dialogs.Answer(wxID_YES);
    dialogs.Answer(wxID_OK);
    Tick();
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].message.rfind("地址：0校验和", 0), 0u) << dialogs.shown[2].message;
    EXPECT_NE(dialogs.shown[2].message.find("\n第2行"), std::string::npos);
    EXPECT_EQ(frame->FlashBuf[0], 0x01);
    EXPECT_EQ(frame->FlashBuf[2], 0xFF);
    EXPECT_EQ(frame->FlashDataLen, 2);
    EXPECT_EQ(U8(frame->FlashFilePath), path);
    EXPECT_EQ(U8(frame->WxStaFlashUsed->GetLabel()), "FLASH: 2/8192");
    EXPECT_NE(frame->FlashFileTime, loadedTime) << "the change would be offered on every tick";
    Tick();
    Tick();
    EXPECT_EQ(dialogs.shown.size(), 3u);

    Change(path, {0x0D, 0x0E, 0x0F, 0x10}, 20);
    dialogs.Answer(wxID_YES);
    Tick();
    EXPECT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(frame->FlashBuf[0], 0x0D);
    EXPECT_EQ(frame->FlashDataLen, 4);
}

}  // namespace
