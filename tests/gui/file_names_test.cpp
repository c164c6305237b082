// Names the file system gives that are not UTF-8: a file named on the command
// line, the working folder the device file is found in, the home the settings
// file goes in. Each is used as the system spells it and shown as something.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame/control_ids.h"
#include "frame/file_name_text.h"
#include "platform/command_line.h"
#include "platform/program_arguments.h"
#include "platform/working_dir.h"
#include "tests/support/frame_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Latin-1 "café", a lone continuation byte, a byte UTF-8 never uses; and how
// the window shows each, every byte that is no character marked.
const char* const kNames[] = {"caf\xe9", "x\x80y", "\xff\xfe"};
const char* const kShown[] = {"caf\uFFFD", "x\uFFFDy", "\uFFFD\uFFFD"};

TEST(FileNameText, NamesThatAreNotUtf8GoThereAndBackAndShowAsSomething) {
    for (const std::string stem : {"caf\xe9", "x\x80y", "\xff\xfe", "闪烁灯", "a\\351b"}) {
        const std::string bytes = "/tmp/" + stem + ".hex";
        const wxString shown = FileNameFromBytes(bytes);
        EXPECT_GT(shown.length(), 9u) << bytes;
        EXPECT_EQ(FileNameBytes(shown), bytes);
        // Shown, a character that is one stays as it is.
        const std::string visible = std::string(ShownFileName(shown).utf8_str());
        EXPECT_EQ(visible.rfind("/tmp/", 0), 0u) << visible;
        EXPECT_EQ(visible.find("\xF4"), std::string::npos) << "a private-use character is left";
    }
}

class FileNames : public FrameTest {
protected:
    std::string Write(const std::string& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return path;
    }
    // What main does with its arguments, and what the window does with the
    // file it names.
    void StartWith(std::vector<std::string> args) {
        std::vector<char*> argv = {const_cast<char*>("lorvane")};
        for (std::string& arg : args) argv.push_back(arg.data());
        const lorvane::CommandLine line = lorvane::parseCommandLine(
            lorvane::programArguments(static_cast<int>(argv.size()), argv.data()),
            lorvane::WorkingDirectory());
        ASSERT_EQ(line.action, lorvane::CommandLine::Action::kRun) << line.error;
        frame->OpenFileAt(FileNameFromBytes(line.file));
    }
};

TEST_F(FileNames, AFileNamedOnTheCommandLineLoadsWhateverItsBytes) {
    const Bytes code = {0x0C, 0x94, 0x34, 0x00, 0x0C, 0x94, 0x46, 0x00, 0x11, 0x24};
    for (size_t k = 0; k < std::size(kNames); ++k) {
        const std::string name = std::string(kNames[k]) + ".bin";
        SCOPED_TRACE(name);
        Write(WorkDir() + "/" + name, code);
        StartWith({name});
        EXPECT_TRUE(dialogs.shown.empty());
        ASSERT_GE(frame->FlashBuf.size(), code.size());
        EXPECT_TRUE(std::equal(code.begin(), code.end(), frame->FlashBuf.begin()));
        EXPECT_TRUE(std::all_of(frame->FlashBuf.begin() + code.size(), frame->FlashBuf.end(),
                                [](unsigned char b) { return b == 0xFF; }));
        EXPECT_EQ(frame->FlashDataLen, static_cast<int>(code.size()));
        EXPECT_EQ(FileNameBytes(frame->FlashFilePath), WorkDir() + "/" + name);
        // Shown with its marks, never as an empty label.
        const std::string shown = U8(frame->WxStaFlashPath->GetLabel());
        EXPECT_NE(shown.find(std::string(kShown[k]) + ".bin"), std::string::npos) << shown;

        // The next start names the same file, found where it is.
        CloseFrame();
        StartFrame();
        const wxString label = frame->WxStaFlashPath->GetLabel();
        EXPECT_TRUE(label.StartsWith(wxS("上次："))) << U8(label);
        EXPECT_EQ(U8(label), "上次：" + std::string(kShown[k]) + ".bin（未加载）");
        DestroyFrame();
        StartFrame();
    }
}

TEST_F(FileNames, AHexFileNamedOnTheCommandLineLoads) {
    const std::string name = std::string("caf\xe9") + ".hex";
    std::ofstream(WorkDir() + "/" + name) << ":04000000DEADBEEFC4\n:00000001FF\n";
    StartWith({name});
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(frame->FlashDataLen, 4);
    EXPECT_EQ(Bytes(frame->FlashBuf.begin(), frame->FlashBuf.begin() + 4),
              (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST_F(FileNames, TheDeviceFileIsReadFromAWorkingFolderOfAnyName) {
    DestroyFrame();
    for (size_t k = 0; k < std::size(kNames); ++k) {
        SCOPED_TRACE(kNames[k]);
        const std::string dir = WorkDir() + "/" + kNames[k];
        fs::create_directory(dir);
        fs::copy_file(WorkDir() + "/device.xml", dir + "/device.xml");
        fs::current_path(dir);
        StartFrame();
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_GT(frame->WxChoice1->GetCount(), 10u);
        EXPECT_EQ(U8(frame->DeviceName), "ATtiny13");
        EXPECT_EQ(frame->FlashSize, 1024);
        EXPECT_EQ(FileNameBytes(frame->DeviceFile), dir + "/device.xml");
        EXPECT_NE(U8(ShownFileName(frame->DeviceFile)).find(std::string("/") + kShown[k] + "/"),
                  std::string::npos);
        DestroyFrame();
        fs::current_path(WorkDir());
    }
}

TEST_F(FileNames, TheSettingsFileIsWrittenUnderAHomeOfAnyName) {
    DestroyFrame();
    const std::string home = WorkDir() + "/home\xe9";
    struct Case {
        const char* what;
        const char* xdg;  // nullptr: unset
        std::string file;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", "/cfg\xff", WorkDir() + "/cfg\xff/lorvane/settings.ini"},
        {"HOME", nullptr, home + "/.config/lorvane/settings.ini"},
    };
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.xdg != nullptr)
            setenv("XDG_CONFIG_HOME", (WorkDir() + c.xdg).c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", home.c_str(), 1);
        StartFrame();
        EXPECT_EQ(FileNameBytes(frame->SettingsFile), c.file);
        Toggle(frame->WxChkSound, true);
        testing::internal::CaptureStderr();
        CloseFrame();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(fs::is_regular_file(c.file));
        StartFrame();
        EXPECT_TRUE(frame->WxChkSound->GetValue());
        DestroyFrame();
    }
    if (oldHome != nullptr) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
