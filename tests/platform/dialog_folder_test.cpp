#include "platform/dialog_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace lorvane {
namespace {

namespace fs = std::filesystem;

// A temporary tree: last/ holds the last file, home/ stands for HOME and
// account/ for the account's home; gone/ never exists.
class DialogFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lorvane-dialog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = fs::canonical(pattern);
        for (const char* dir : {"last", "home", "account", "文件 夹"})
            fs::create_directory(root_ / dir);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string At(const std::string& name) const { return (root_ / name).string(); }

    fs::path root_;
};

TEST_F(DialogFolder, TheLastFilesFolderWhileItExistsThenHomeThenTheAccountsThenRoot) {
    struct Case {
        const char* what;
        std::string lastFile;
        std::optional<std::string> home;  // nullopt: HOME unset
        std::string accountHome;
        std::string folder;
    };
    const std::string home = At("home"), account = At("account");
    const Case cases[] = {
        {"the last file's folder", At("last/prog.hex"), home, account, At("last")},
        {"its folder even when the file is gone", At("last/deleted.hex"), home, account,
         At("last")},
        {"a folder named in Chinese, with a space", At("文件 夹/程序.hex"), home, account,
         At("文件 夹")},
        {"a file at the root", "/prog.hex", home, account, "/"},
        {"none used yet", "", home, account, home},
        {"the last folder removed", At("gone/prog.hex"), home, account, home},
        {"HOME unset", "", std::nullopt, account, account},
        {"HOME empty", "", std::string(), account, account},
        {"HOME not a folder", At("gone/prog.hex"), At("gone"), account, account},
        {"HOME a file", "", At("last/prog.hex"), account, account},
        {"no home at all", "", std::nullopt, At("gone"), "/"},
        {"no home, no account entry", At("gone/x.bin"), std::string(), "", "/"},
    };
    std::FILE* file = std::fopen(At("last/prog.hex").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dialogFolder(c.lastFile, c.home ? c.home->c_str() : nullptr, c.accountHome),
                  c.folder);
    }
}

// A relative name, as a file named on the command line may be, is taken
// from the working directory.
TEST_F(DialogFolder, ARelativeFileIsTakenFromTheWorkingDirectory) {
    const fs::path original = fs::current_path();
    ASSERT_EQ(chdir(root_.c_str()), 0);
    EXPECT_EQ(dialogFolder("last/prog.hex", At("home").c_str(), At("account")), At("last"));
    EXPECT_EQ(dialogFolder("prog.hex", At("home").c_str(), At("account")), root_.string());
    EXPECT_EQ(dialogFolder("gone/prog.hex", At("home").c_str(), At("account")), At("home"));
    fs::current_path(original);
}

// The process's own: its HOME, or its user's home in the password database.
TEST_F(DialogFolder, OfTheProcessFollowsHomeAndFallsBackToTheAccount) {
    const char* saved = std::getenv("HOME");
    const std::optional<std::string> before =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const std::string accountHome = fs::is_directory(account->pw_dir) ? account->pw_dir : "/";

    ASSERT_EQ(setenv("HOME", At("home").c_str(), 1), 0);
    EXPECT_EQ(dialogFolderOfProcess(""), At("home"));
    EXPECT_EQ(dialogFolderOfProcess(At("last/prog.hex")), At("last"));
    ASSERT_EQ(unsetenv("HOME"), 0);
    EXPECT_EQ(dialogFolderOfProcess(""), accountHome);
    EXPECT_EQ(dialogFolderOfProcess(At("last/prog.hex")), At("last"));

    if (before)
        setenv("HOME", before->c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
}  // namespace lorvane
