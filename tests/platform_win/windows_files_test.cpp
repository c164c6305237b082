// Whole-file writes and device.xml reads with Windows file names.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devices/device_file.h"
#include "memory/atomic_file.h"
#include "platform/utf16_text_win.h"

namespace lorvane {
namespace {

using detail::Utf8FromWide;
using detail::WideFromUtf8;

std::string NewFolder(const std::string& leaf) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::string path =
        Utf8FromWide(temp) + "lorvane_" + std::to_string(GetCurrentProcessId()) + "_" + leaf;
    CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr);
    return path;
}

std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream in(WideFromUtf8(path).c_str(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every entry of the folder, so that a leftover temporary shows.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(WideFromUtf8(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = Utf8FromWide(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

TEST(WindowsAtomicFile, WritesANewFileAndReplacesAnOldOneLeavingNoTemporary) {
    const std::string folder = NewFolder("保存");
    const std::string target = folder + "\\闪存.hex";
    ASSERT_TRUE(writeFileAtomically(target, {1, 2, 3}).ok());
    EXPECT_EQ(Read(target), (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(writeFileAtomically(target, {9, 8}).ok());
    EXPECT_EQ(Read(target), (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"闪存.hex"}));
    // Not hidden like its temporary was.
    EXPECT_EQ(GetFileAttributesW(WideFromUtf8(target).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    DeleteFileW(WideFromUtf8(target).c_str());
    RemoveDirectoryW(WideFromUtf8(folder).c_str());
}

TEST(WindowsAtomicFile, AMissingFolderFailsAtTheTemporaryWithWindowsError) {
    const FileWriteOutcome out = writeFileAtomically(NewFolder("x") + "\\无\\a.hex", {1});
    EXPECT_EQ(out.failedAt, FileWriteStep::CreateTemporary);
    EXPECT_EQ(out.error, ERROR_PATH_NOT_FOUND);
}

// A folder in the file's place: the move fails, and the temporary goes.
TEST(WindowsAtomicFile, AFolderInTheWayFailsAtTheMoveLeavingNoTemporary) {
    const std::string folder = NewFolder("挡路");
    const std::string target = folder + "\\flash.hex";
    ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(target).c_str(), nullptr));
    const FileWriteOutcome out = writeFileAtomically(target, {1, 2});
    EXPECT_EQ(out.failedAt, FileWriteStep::Rename);
    EXPECT_NE(out.error, 0);
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"flash.hex"}));
    EXPECT_NE(GetFileAttributesW(WideFromUtf8(target).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    RemoveDirectoryW(WideFromUtf8(target).c_str());
    RemoveDirectoryW(WideFromUtf8(folder).c_str());
}

TEST(WindowsDeviceFile, IsReadFromAFolderWithAChineseName) {
    const std::string folder = NewFolder("器件");
    const std::string path = folder + "\\device.xml";
    {
        std::ofstream out(WideFromUtf8(path).c_str(), std::ios::binary);
        out << "<root><class><type name=\"MEGA\"><IC name=\"ATmega8\"/><IC name=\"ATmega16\"/>"
               "</type></class></root>";
    }
    std::vector<std::string> names;
    EXPECT_EQ(listDeviceNames(path, names), DeviceFileStatus::kOk);
    EXPECT_EQ(names, (std::vector<std::string>{"ATmega8", "ATmega16"}));
    DeleteFileW(WideFromUtf8(path).c_str());
    RemoveDirectoryW(WideFromUtf8(folder).c_str());
}

}  // namespace
}  // namespace lorvane
