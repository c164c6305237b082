#include "platform/settings_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using lorvane::Settings;
using lorvane::SettingsEntries;

Settings Sample() {
    Settings s;
    s.device = "ATmega328P";
    s.steps = {true, false, true, false, true, true, false, true, false};
    s.sound = true;
    s.position = lorvane::WindowPoint{-20, 340};
    s.flashFiles["ATmega328P"] = "/home/u/固件/blink.hex";
    s.flashFiles["odd name/with=chars"] = "/tmp/a b.bin";
    s.eepromFiles["ATtiny85"] = "/home/u/t85.eep";
    s.recentJobs = {"/home/u/板子/a.job", "/tmp/b.job"};
    return s;
}

void ExpectSame(const Settings& a, const Settings& b) {
    EXPECT_EQ(a.device, b.device);
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.sound, b.sound);
    EXPECT_EQ(a.position.has_value(), b.position.has_value());
    if (a.position && b.position) {
        EXPECT_EQ(*a.position, *b.position);
    }
    EXPECT_EQ(a.flashFiles, b.flashFiles);
    EXPECT_EQ(a.eepromFiles, b.eepromFiles);
    EXPECT_EQ(a.recentJobs, b.recentJobs);
}

TEST(SettingsValues, EntriesReadBackAsTheyWereWritten) {
    const SettingsEntries entries = lorvane::settingsEntries(Sample());
    EXPECT_EQ(entries.at("Device"), "ATmega328P");
    EXPECT_EQ(entries.at("Steps/ReadID"), "1");
    EXPECT_EQ(entries.at("Steps/Erase"), "0");
    EXPECT_EQ(entries.at("Window/X"), "-20");
    EXPECT_EQ(entries.at("Flash/ATmega328P"), "/home/u/固件/blink.hex");
    // No device name reaches into another group or breaks a line.
    EXPECT_EQ(entries.count("Flash/odd%20name%2Fwith%3Dchars"), 1u);
    const lorvane::SettingsRead read = lorvane::settingsFromEntries(entries);
    EXPECT_TRUE(read.rejected.empty());
    ExpectSame(read.settings, Sample());
}

TEST(SettingsValues, NothingStoredGivesTheFirstStart) {
    const lorvane::SettingsRead read = lorvane::settingsFromEntries({});
    ExpectSame(read.settings, Settings());
    EXPECT_TRUE(read.rejected.empty());
}

TEST(SettingsValues, AValueThatDoesNotPassIsIgnoredAndNamed) {
    struct Case {
        const char* key;
        const char* value;
    };
    const Case bad[] = {
        {"Sound", "yes"},
        {"Sound", ""},
        {"Steps/ReadID", "abc"},
        {"Steps/Erase", "2"},
        {"Steps/Lock", "-1"},
        {"Window/X", "12px"},
        {"Window/X", "999999999"},
        {"Window/Y", "1e3"},
        {"Window/Y", "-"},
        {"Flash/ATmega8", "relative/a.hex"},
        {"Flash/ATmega8", ""},
        {"EEPROM/%zz", "/tmp/a.eep"},
        {"EEPROM/%41", "/tmp/a.eep"},  // a plain byte is never escaped
        {"Device", ""},
        {"Jobs/Recent1", "rel.job"},
        {"Jobs/Recent0", "/tmp/x.job"},
        {"Jobs/Recent9", "/tmp/x.job"},
        {"Jobs/RecentA", "/tmp/x.job"},
        {"Jobs/Recent", "/tmp/x.job"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        SettingsEntries entries = lorvane::settingsEntries(Sample());
        entries[c.key] = c.value;
        const lorvane::SettingsRead read = lorvane::settingsFromEntries(entries);
        ASSERT_EQ(read.rejected.size(), 1u);
        EXPECT_EQ(read.rejected[0], std::string(c.key) + "=" + c.value);
        // The rest of the file still counts.
        EXPECT_TRUE(read.settings.sound || std::string(c.key) == "Sound");
        EXPECT_EQ(read.settings.eepromFiles.count("ATtiny85"), 1u);
    }
    // A rejected tick leaves its step cleared, a lone coordinate no position.
    SettingsEntries entries = lorvane::settingsEntries(Sample());
    entries["Steps/ReadID"] = "abc";
    entries["Window/Y"] = "x";
    const Settings s = lorvane::settingsFromEntries(entries).settings;
    EXPECT_FALSE(s.steps[0]);
    EXPECT_FALSE(s.position.has_value());
}

TEST(SettingsValues, RecentJobsKeepTheLatestFirstOnceEachAndNoMoreThanTheListHolds) {
    Settings s;
    for (int k = 1; k <= 10; ++k) lorvane::rememberRecentJob(s, "/j/" + std::to_string(k) + ".job");
    ASSERT_EQ(s.recentJobs.size(), lorvane::kRecentJobCount);
    EXPECT_EQ(s.recentJobs.front(), "/j/10.job");
    EXPECT_EQ(s.recentJobs.back(), "/j/3.job");
    lorvane::rememberRecentJob(s, "/j/5.job");
    EXPECT_EQ(s.recentJobs.front(), "/j/5.job");
    EXPECT_EQ(std::count(s.recentJobs.begin(), s.recentJobs.end(), "/j/5.job"), 1);
    EXPECT_EQ(s.recentJobs.size(), lorvane::kRecentJobCount);
    // Written as numbered keys and read back in their order.
    const SettingsEntries entries = lorvane::settingsEntries(s);
    EXPECT_EQ(entries.at("Jobs/Recent1"), "/j/5.job");
    EXPECT_EQ(lorvane::settingsFromEntries(entries).settings.recentJobs, s.recentJobs);
}

TEST(SettingsValues, APathAbsoluteOnThisPlatformIsKept) {
    // The form the file dialogs give here: "/tmp/fw.hex", or one with a drive.
    const std::string path = (std::filesystem::temp_directory_path() / "fw.hex").u8string();
    const lorvane::SettingsRead read = lorvane::settingsFromEntries({{"Flash/ATmega8", path}});
    EXPECT_TRUE(read.rejected.empty()) << path;
    ASSERT_EQ(read.settings.flashFiles.count("ATmega8"), 1u) << path;
    EXPECT_EQ(read.settings.flashFiles.at("ATmega8"), path);
}

TEST(SettingsValues, UnknownKeysAreSkippedQuietly) {
    const lorvane::SettingsRead read =
        lorvane::settingsFromEntries({{"Steps/Unknown", "1"}, {"Colour", "red"}});
    EXPECT_TRUE(read.rejected.empty());
    ExpectSame(read.settings, Settings());
}

TEST(SettingsValues, DeviceKeysRoundTripAndRejectForeignForms) {
    for (const std::string name : {"ATmega328P", "AT89S52", "a/b", "x=y", "[g]", "芯片", "%41"}) {
        const std::string key = lorvane::deviceSettingsKey(name);
        EXPECT_EQ(key.find_first_of("/=[] "), std::string::npos) << key;
        EXPECT_EQ(lorvane::deviceOfSettingsKey(key), name) << key;
    }
    EXPECT_FALSE(lorvane::deviceOfSettingsKey(""));
    EXPECT_FALSE(lorvane::deviceOfSettingsKey("a%4"));
    EXPECT_FALSE(lorvane::deviceOfSettingsKey("a%00"));
    EXPECT_FALSE(lorvane::deviceOfSettingsKey("a b"));
}

TEST(SettingsValues, TheLastCloserKeepsTheFilesOfDevicesItDidNotTouch) {
    Settings onDisk;
    onDisk.device = "ATtiny85";
    onDisk.flashFiles = {{"ATtiny85", "/other/t85.hex"}, {"ATmega8", "/other/m8.hex"}};
    onDisk.eepromFiles = {{"ATmega8", "/other/m8.eep"}};
    Settings run = Sample();
    run.flashFiles["ATmega8"] = "/stale/m8.hex";  // read at start, untouched since
    lorvane::RememberedFileChanges changed;
    changed.flash = {"ATmega328P"};
    changed.eeprom = {"ATmega8"};  // touched, and gone from this run's map
    run.eepromFiles.erase("ATmega8");
    const Settings stored = lorvane::settingsToStore(onDisk, run, changed);
    EXPECT_EQ(stored.device, "ATmega328P");
    EXPECT_EQ(stored.steps, run.steps);
    EXPECT_EQ(stored.flashFiles.at("ATmega328P"), "/home/u/固件/blink.hex");
    EXPECT_EQ(stored.flashFiles.at("ATmega8"), "/other/m8.hex");
    EXPECT_EQ(stored.flashFiles.at("ATtiny85"), "/other/t85.hex");
    EXPECT_EQ(stored.eepromFiles.count("ATmega8"), 0u);
    EXPECT_EQ(stored.eepromFiles.count("ATtiny85"), 0u);
}

TEST(SettingsValues, TheRememberedDeviceIsFoundOnlyInTheList) {
    const std::vector<std::string> names = {"ATtiny13", "ATmega328P", "AT89S52"};
    EXPECT_EQ(lorvane::rememberedDeviceIndex(names, "ATmega328P"), 1);
    EXPECT_EQ(lorvane::rememberedDeviceIndex(names, "atmega328p"), -1);
    EXPECT_EQ(lorvane::rememberedDeviceIndex(names, "ATmega9999"), -1);
    EXPECT_EQ(lorvane::rememberedDeviceIndex(names, ""), -1);
    EXPECT_EQ(lorvane::rememberedDeviceIndex({}, "ATtiny13"), -1);
}

}  // namespace
