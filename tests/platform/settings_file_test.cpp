#include "platform/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/settings_values.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using lorvane::SettingsFileState;

TEST(SettingsTextToParse, KeepsTheTopLevelAndTheProgramsOwnGroupsOnly) {
    struct Case {
        const char* what;
        std::string text;
        std::string kept;
    };
    const Case cases[] = {
        {"the program's own file",
         "Device=ATmega8\nSound=1\n[Steps]\nErase=1\n[Window]\nX=3\n[Flash]\nATmega8=/a.hex\n"
         "[EEPROM]\nATmega8=/b.eep\n",
         "Device=ATmega8\nSound=1\n[Steps]\nErase=1\n[Window]\nX=3\n[Flash]\nATmega8=/a.hex\n"
         "[EEPROM]\nATmega8=/b.eep\n"},
        {"other groups and what they hold",
         "Sound=1\n[Other]\nErase=1\n[Steps]\nLock=1\n[a/b/c]\nX=1\n",
         "Sound=1\n[Steps]\nLock=1\n"},
        {"a known group with a group below it, or spelt otherwise",
         "[Steps/a]\nErase=1\n[steps]\nLock=1\n[Steps\nBlankCheck=1\n", ""},
        {"blanks around a header, a carriage return", "  [Steps] \r\nErase=1\r\n",
         "  [Steps] \r\nErase=1\r\n"},
        {"names that reach into a group", "a/b=1\nSound=1\n[Steps]\n x/y = 2\nErase=1\n",
         "Sound=1\n[Steps]\nErase=1\n"},
        {"a value with a separator, a line that is no entry",
         "Device=a/b\n]]] not a line\nno equals\n", "Device=a/b\n]]] not a line\nno equals\n"},
        {"no newline at the end", "Sound=1", "Sound=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lorvane::settingsTextToParse(c.text), c.kept);
    }
}

// Whatever the program writes lies in the groups it reads.
TEST(SettingsTextToParse, EveryEntryTheProgramWritesIsInAGroupItReads) {
    lorvane::Settings s;
    s.device = "ATmega328P";
    s.position = lorvane::WindowPoint{1, 2};
    s.flashFiles["ATmega328P"] = "/x.hex";
    s.eepromFiles["ATmega328P"] = "/x.eep";
    for (const auto& [key, value] : lorvane::settingsEntries(s)) {
        SCOPED_TRACE(key);
        const size_t slash = key.find('/');
        if (slash == std::string::npos) continue;
        EXPECT_EQ(key.find('/', slash + 1), std::string::npos);
        const std::string group = key.substr(0, slash);
        bool known = false;
        for (const char* g : lorvane::kSettingsGroups) known = known || group == g;
        EXPECT_TRUE(known);
    }
}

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
