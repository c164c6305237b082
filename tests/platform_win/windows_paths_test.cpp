// Paths as Windows names them: drive letters, backslashes, folders whose
// names are not in the ANSI code page, the program's own folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/command_line.h"
#include "platform/device_file_search.h"
#include "platform/dialog_folder.h"
#include "platform/utf16_text_win.h"
#include "platform/working_dir.h"

namespace lorvane {
namespace {

using detail::Utf8FromWide;
using detail::WideFromUtf8;

// A fresh folder under the test's temporary folder, named in Chinese, so
// that every conversion between UTF-8 and UTF-16 is on the path.
class ChineseFolder {
public:
    explicit ChineseFolder(const std::string& leaf) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ =
            Utf8FromWide(temp) + "lorvane_" + std::to_string(GetCurrentProcessId()) + "_" + leaf;
        CreateDirectoryW(WideFromUtf8(path_).c_str(), nullptr);
    }
    ~ChineseFolder() {
        DeleteFileW(WideFromUtf8(path_ + "\\device.xml").c_str());
        RemoveDirectoryW(WideFromUtf8(path_).c_str());
    }
    const std::string& path() const { return path_; }
    void Put(const std::string& name) const {
        const HANDLE f = CreateFileW(WideFromUtf8(path_ + "\\" + name).c_str(), GENERIC_WRITE, 0,
                                     nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        CloseHandle(f);
    }

private:
    std::string path_;
};

struct PathCase {
    const char* workingDir;
    const char* file;
    const char* expected;
};

class AbsoluteWindowsPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(AbsoluteWindowsPath, JoinsWithBackslashes) {
    const PathCase c = GetParam();
    EXPECT_EQ(absoluteFilePath(c.workingDir, c.file), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AbsoluteWindowsPath,
    ::testing::Values(PathCase{"C:\\work", "a.hex", "C:\\work\\a.hex"},
                      PathCase{"C:\\work\\", "sub/b.hex", "C:\\work\\sub\\b.hex"},
                      PathCase{"C:\\work", ".\\sub\\.\\c.hex", "C:\\work\\sub\\c.hex"},
                      PathCase{"C:\\work\\deep", "..\\d.eep", "C:\\work\\d.eep"},
                      PathCase{"C:\\work", "D:\\other\\e.bin", "D:\\other\\e.bin"},
                      PathCase{"C:\\work", "\\top.hex", "C:\\top.hex"},
                      PathCase{"C:\\工作", "固件.hex", "C:\\工作\\固件.hex"},
                      PathCase{"C:\\work", "//server/share/f.hex", "\\\\server\\share\\f.hex"}));

TEST(WindowsWorkingDirectory, NamesAChineseFolderInUtf8) {
    const ChineseFolder folder("工作目录");
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(WideFromUtf8(folder.path()).c_str()));
    const std::string seen = WorkingDirectory();
    SetCurrentDirectoryW(before);
    EXPECT_EQ(seen, folder.path());
}

TEST(WindowsDeviceFileSearch, WorkingDirectoryThenProgramFolderEachOnceWhateverTheCase) {
    EXPECT_EQ(deviceFileFolders("C:\\Work\\", {"c:\\work", "C:\\Program Files\\Lorvane"}, "/usr"),
              (std::vector<std::string>{"C:\\Work", "C:\\Program Files\\Lorvane"}));
    EXPECT_EQ(deviceFileFolders("", {"C:\\"}, nullptr), (std::vector<std::string>{"C:\\"}));
}

TEST(WindowsDeviceFileSearch, NamesEveryPlaceWithBackslashesAndFindsTheFirstFile) {
    const ChineseFolder empty("空"), full("器件库");
    full.Put("device.xml");
    const DeviceFileLocation found = locateDeviceFile({empty.path(), full.path()});
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.path, full.path() + "\\device.xml");
    EXPECT_EQ(found.tried, (std::vector<std::string>{empty.path() + "\\device.xml",
                                                     full.path() + "\\device.xml"}));

    const DeviceFileLocation missing = locateDeviceFile({empty.path(), "C:\\"});
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.path, empty.path() + "\\device.xml");
    EXPECT_EQ(missing.tried.back(), "C:\\device.xml");
}

TEST(WindowsDeviceFileSearch, AFolderNamedDeviceXmlIsNotTheFile) {
    const ChineseFolder outer("外");
    const std::string inner = outer.path() + "\\device.xml";
    ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(inner).c_str(), nullptr));
    const DeviceFileLocation location = locateDeviceFile({outer.path()});
    RemoveDirectoryW(WideFromUtf8(inner).c_str());
    EXPECT_FALSE(location.found);
}

// The installer and the zip put device.xml beside lorvane.exe.
TEST(WindowsDeviceFileSearch, TheProgramFolderIsTheOneOfTheRunningExecutable) {
    wchar_t module[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, module, MAX_PATH), 0u);
    std::string folder = Utf8FromWide(module);
    folder.erase(folder.find_last_of('\\'));
    EXPECT_EQ(installedDataFolders(), (std::vector<std::string>{folder}));
    EXPECT_EQ(dataFolderBesideProgram("C:\\Lorvane\\bin", "..\\data"), "C:\\Lorvane\\data");
}

TEST(WindowsDialogFolder, BesideTheLastFileElseTheProfileElseTheDrive) {
    const ChineseFolder folder("烧录文件");
    EXPECT_EQ(dialogFolder(folder.path() + "\\程序.hex", "C:\\nowhere", ""), folder.path());
    EXPECT_EQ(dialogFolder(folder.path() + "\\gone\\x.hex", folder.path().c_str(), ""),
              folder.path());
    EXPECT_EQ(dialogFolder("", "C:\\nowhere", folder.path()), folder.path());
    const std::string root = dialogFolder("", nullptr, "C:\\nowhere");
    ASSERT_EQ(root.size(), 3u);
    EXPECT_EQ(root.substr(1), ":\\");
}

}  // namespace
}  // namespace lorvane
