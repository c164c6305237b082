#include "platform/device_file_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace lorvane {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

struct FoldersCase {
    const char* name;
    std::string workingDir;
    Strings installed;
    const char* xdg;  // nullptr: unset
    Strings expected;
};

void PrintTo(const FoldersCase& c, std::ostream* os) {
    *os << c.name;
}

class Folders : public ::testing::TestWithParam<FoldersCase> {};

TEST_P(Folders, WorkingDirectoryThenInstalledThenDataDirs) {
    const FoldersCase& c = GetParam();
    EXPECT_EQ(deviceFileFolders(c.workingDir, c.installed, c.xdg), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    DeviceFile, Folders,
    ::testing::Values(FoldersCase{"unset_data_dirs_mean_the_standard_pair",
                                  "/home/u",
                                  {"/opt/l/share/lorvane"},
                                  nullptr,
                                  {"/home/u", "/opt/l/share/lorvane", "/usr/local/share/lorvane",
                                   "/usr/share/lorvane"}},
                      FoldersCase{"empty_data_dirs_mean_the_standard_pair",
                                  "/home/u",
                                  {},
                                  "",
                                  {"/home/u", "/usr/local/share/lorvane", "/usr/share/lorvane"}},
                      FoldersCase{"data_dirs_in_their_order",
                                  "/w",
                                  {"/i"},
                                  "/b/share:/a/share/",
                                  {"/w", "/i", "/b/share/lorvane", "/a/share/lorvane"}},
                      FoldersCase{"relative_and_empty_entries_are_ignored",
                                  "/w",
                                  {},
                                  "share::./x:/ok",
                                  {"/w", "/ok/lorvane"}},
                      FoldersCase{"each_folder_once_in_its_first_place",
                                  "/usr/share/lorvane",
                                  {"/usr/share/lorvane/", "/usr/share/lorvane"},
                                  "/usr/share:/usr/local/share",
                                  {"/usr/share/lorvane", "/usr/local/share/lorvane"}},
                      FoldersCase{"a_working_directory_that_cannot_be_named_is_left_out",
                                  "",
                                  {"/i"},
                                  "/d",
                                  {"/i", "/d/lorvane"}},
                      FoldersCase{"the_root_directory_stays", "/", {}, "/d", {"/", "/d/lorvane"}}),
    [](const auto& info) { return std::string(info.param.name); });

class Locate : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lorvane-search-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = fs::canonical(pattern);
        for (const char* d : {"a", "b", "c"}) fs::create_directory(root_ / d);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string Dir(const char* name) const { return (root_ / name).string(); }
    std::string File(const char* name) const { return Dir(name) + "/device.xml"; }
    void Put(const char* dir) const { std::ofstream(File(dir)) << "<devices/>"; }

    fs::path root_;
};

TEST_F(Locate, TheFirstFolderHoldingTheFileWins) {
    Put("b");
    Put("c");
    const DeviceFileLocation at = locateDeviceFile({Dir("a"), Dir("b"), Dir("c")});
    EXPECT_TRUE(at.found);
    EXPECT_EQ(at.path, File("b"));
    EXPECT_EQ(at.tried, (Strings{File("a"), File("b")}));
}

TEST_F(Locate, NothingFoundNamesEveryPlaceAndReadsTheFirst) {
    // A folder named device.xml is not the file.
    fs::create_directory(Dir("b") + "/device.xml");
    const DeviceFileLocation at = locateDeviceFile({Dir("a"), Dir("b"), Dir("c")});
    EXPECT_FALSE(at.found);
    EXPECT_EQ(at.path, File("a"));
    EXPECT_EQ(at.tried, (Strings{File("a"), File("b"), File("c")}));
}

TEST_F(Locate, ALinkToTheFileCounts) {
    Put("c");
    fs::create_symlink(File("c"), File("a"));
    const DeviceFileLocation at = locateDeviceFile({Dir("a"), Dir("c")});
    EXPECT_TRUE(at.found);
    EXPECT_EQ(at.path, File("a"));
}

TEST(DataFolderBesideProgram, ClimbsFromTheProgramsFolderByName) {
    EXPECT_EQ(dataFolderBesideProgram("/usr/bin", "../share/lorvane"), "/usr/share/lorvane");
    EXPECT_EQ(dataFolderBesideProgram("/tmp/x/usr/bin", "../share/lorvane"),
              "/tmp/x/usr/share/lorvane");
    EXPECT_EQ(dataFolderBesideProgram("/opt/l/bin", "./data/"), "/opt/l/bin/data");
    EXPECT_EQ(dataFolderBesideProgram("", "../share/lorvane"), "");
    EXPECT_EQ(dataFolderBesideProgram("/usr/bin", ""), "");
}

TEST(InstalledDataFolders, BesideThisProgramThenTheConfiguredOne) {
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const std::string beside =
        (program.parent_path() / LORVANE_DATA_FROM_BIN).lexically_normal().string();
    EXPECT_EQ(installedDataFolders(), (Strings{beside, LORVANE_DATA_DIR}));
}

// XDG_DATA_DIRS set for the life of a test.
class DataDirsVariable {
public:
    explicit DataDirsVariable(const std::string& value) {
        const char* old = getenv("XDG_DATA_DIRS");
        if (old != nullptr) old_ = old;
        setenv("XDG_DATA_DIRS", value.c_str(), 1);
    }
    ~DataDirsVariable() {
        if (old_)
            setenv("XDG_DATA_DIRS", old_->c_str(), 1);
        else
            unsetenv("XDG_DATA_DIRS");
    }

private:
    std::optional<std::string> old_;
};

// The machine's data folders of this process, as a list: nothing installed
// on the machine plays a part.
TEST(DataFoldersOfProcess, InstalledFoldersThenThoseOfTheVariable) {
    const DataDirsVariable variable("/opt/x/share:relative:/usr/share/");
    Strings expected = installedDataFolders();
    for (const char* dir : {"/opt/x/share/lorvane", "/usr/share/lorvane"})
        if (std::find(expected.begin(), expected.end(), dir) == expected.end())
            expected.push_back(dir);
    EXPECT_EQ(dataFoldersOfProcess(), expected);
}

// The process's search with its data folders replaced by a test's: a
// device.xml in the working directory wins over one in them, which is found
// when the working directory has none, and nowhere else is looked at.
TEST_F(Locate, TheProcessLooksInItsWorkingDirectoryThenItsDataFolders) {
    const fs::path before = fs::current_path();
    const std::optional<Strings> oldFolders = replacedDataFoldersOfProcess();
    replaceDataFoldersOfProcess(Strings{Dir("c") + "/lorvane", Dir("b") + "/lorvane/"});
    ASSERT_EQ(chdir(Dir("a").c_str()), 0);

    const DeviceFileLocation nowhere = locateDeviceFileOfProcess();
    fs::create_directory(root_ / "b/lorvane");
    std::ofstream(root_ / "b/lorvane/device.xml") << "<devices/>";
    const DeviceFileLocation fromData = locateDeviceFileOfProcess();
    Put("a");
    const DeviceFileLocation fromHere = locateDeviceFileOfProcess();

    fs::current_path(before);
    replaceDataFoldersOfProcess(oldFolders);

    const Strings all{File("a"), Dir("c") + "/lorvane/device.xml",
                      Dir("b") + "/lorvane/device.xml"};
    EXPECT_FALSE(nowhere.found);
    EXPECT_EQ(nowhere.path, File("a"));
    EXPECT_EQ(nowhere.tried, all);
    EXPECT_TRUE(fromData.found);
    EXPECT_EQ(fromData.path, all.back());
    EXPECT_EQ(fromData.tried, all);
    EXPECT_TRUE(fromHere.found);
    EXPECT_EQ(fromHere.path, File("a"));
    EXPECT_EQ(fromHere.tried, Strings{File("a")});
}

// Without a replacement the process looks where the machine says, in that
// order, until it finds a device.xml: one installed on the machine, or the
// one in the variable's second folder.
TEST_F(Locate, TheProcessWithoutAReplacementLooksInTheMachinesFolders) {
    const fs::path before = fs::current_path();
    const std::optional<Strings> oldFolders = replacedDataFoldersOfProcess();
    replaceDataFoldersOfProcess(std::nullopt);
    const DataDirsVariable variable(Dir("c") + ":" + Dir("b"));
    fs::create_directory(root_ / "b/lorvane");
    std::ofstream(root_ / "b/lorvane/device.xml") << "<devices/>";
    ASSERT_EQ(chdir(Dir("a").c_str()), 0);
    const DeviceFileLocation at = locateDeviceFileOfProcess();
    Strings all{File("a")};
    for (const std::string& dir : dataFoldersOfProcess()) all.push_back(dir + "/device.xml");
    fs::current_path(before);
    replaceDataFoldersOfProcess(oldFolders);

    EXPECT_EQ(all.back(), Dir("b") + "/lorvane/device.xml");
    EXPECT_TRUE(at.found);
    ASSERT_FALSE(at.tried.empty());
    EXPECT_EQ(at.path, at.tried.back());
    ASSERT_LE(at.tried.size(), all.size());
    EXPECT_TRUE(std::equal(at.tried.begin(), at.tried.end(), all.begin()))
        << ::testing::PrintToString(at.tried);
}

}  // namespace
}  // namespace lorvane
