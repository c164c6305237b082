#include "platform/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using lorvane::SettingsFileState;

TEST(SettingsFilePath, XdgConfigHomeThenHomeThenTheAccount) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string account;
        std::string path;
    };
    const Case cases[] = {
        {"/x/cfg", "/home/u", "/acct", "/x/cfg/lorvane/settings.ini"},
        {nullptr, "/home/u", "/acct", "/home/u/.config/lorvane/settings.ini"},
        // Relative and empty XDG_CONFIG_HOME are not used.
        {"cfg", "/home/u", "/acct", "/home/u/.config/lorvane/settings.ini"},
        {"", "/home/u", "/acct", "/home/u/.config/lorvane/settings.ini"},
        {nullptr, nullptr, "/acct", "/acct/.config/lorvane/settings.ini"},
        {nullptr, "", "/acct", "/acct/.config/lorvane/settings.ini"},
        {nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lorvane::settingsFilePath(c.xdg, c.home, c.account), c.path);
    }
}

TEST(SettingsFilePath, TheProcessFollowsItsEnvironment) {
    const char* old = getenv("XDG_CONFIG_HOME");
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/lorvane-probe-cfg", 1);
    EXPECT_EQ(lorvane::settingsFilePathOfProcess(), "/tmp/lorvane-probe-cfg/lorvane/settings.ini");
    if (old != nullptr)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

class SettingsFileProbe : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lorvane-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(root_, fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = root_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string root_;
};

TEST_F(SettingsFileProbe, TellsTextFromWhatCannotBeUsed) {
    struct Case {
        const char* what;
        std::string bytes;
        SettingsFileState state;
    };
    const Case cases[] = {
        {"settings", "Device=ATmega328P\n[Flash]\nATmega328P=/home/u/固件.hex\n",
         SettingsFileState::kText},
        {"empty", "", SettingsFileState::kText},
        {"NUL bytes", std::string("Device=AT\0\x01\x02", 12), SettingsFileState::kBroken},
        {"Latin-1", "Device=\xE9t\xE9\n", SettingsFileState::kBroken},
        {"cut UTF-8", "Device=\xE5\x9B", SettingsFileState::kBroken},
        {"overlong", "Device=\xC0\xAF\n", SettingsFileState::kBroken},
        {"surrogate", "Device=\xED\xA0\x80\n", SettingsFileState::kBroken},
        {"garbage", "\xFF\xFE\x89PNG\r\n\x1A\n\xDE\xAD\xBE\xEF", SettingsFileState::kBroken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const lorvane::SettingsFileProbe probe =
            lorvane::probeSettingsFile(Write("settings.ini", c.bytes));
        EXPECT_EQ(probe.state, c.state);
        EXPECT_EQ(probe.reason.empty(), c.state == SettingsFileState::kText);
    }
    EXPECT_EQ(lorvane::probeSettingsFile(Write("big.ini", std::string((1 << 20) + 1, 'a'))).state,
              SettingsFileState::kBroken);
}

TEST_F(SettingsFileProbe, NothingThereIsAbsentAFolderIsUnreadable) {
    EXPECT_EQ(lorvane::probeSettingsFile(root_ + "/none.ini").state, SettingsFileState::kAbsent);
    EXPECT_EQ(lorvane::probeSettingsFile(root_ + "/no/such/folder.ini").state,
              SettingsFileState::kAbsent);
    fs::create_directory(root_ + "/settings.ini");
    const lorvane::SettingsFileProbe probe = lorvane::probeSettingsFile(root_ + "/settings.ini");
    EXPECT_EQ(probe.state, SettingsFileState::kUnreadable);
    EXPECT_FALSE(probe.reason.empty());
}

// Permissions do not stop root: as root the case runs as nobody.
TEST_F(SettingsFileProbe, AFileWithoutReadPermissionIsUnreadable) {
    if (!lorvane::test::RunsHereUnprivileged()) return;
    const std::string path = Write("settings.ini", "Sound=1\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    ASSERT_NE(access(path.c_str(), R_OK), 0) << "the file stays readable";
    EXPECT_EQ(lorvane::probeSettingsFile(path).state, SettingsFileState::kUnreadable);
}

TEST_F(SettingsFileProbe, TheFolderIsMadeUnlessAFileStandsInItsWay) {
    std::string reason;
    EXPECT_TRUE(lorvane::makeSettingsFolder(root_ + "/cfg/lorvane/settings.ini", reason));
    EXPECT_TRUE(fs::is_directory(root_ + "/cfg/lorvane"));
    EXPECT_TRUE(lorvane::makeSettingsFolder(root_ + "/cfg/lorvane/settings.ini", reason));
    Write("file", "x");
    EXPECT_FALSE(lorvane::makeSettingsFolder(root_ + "/file/lorvane/settings.ini", reason));
    EXPECT_FALSE(reason.empty());
}

}  // namespace
