// SPDX-License-Identifier: GPL-3.0-or-later
// What the program remembers between runs, as plain values, and how they are
// turned into and read back from the key/value entries of the settings file.
// Every value read is checked; one that does not pass is left at its default.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lorvane {

// The ticks of the programming steps, in the order of kStepKeys.
constexpr size_t kStepCount = 9;
extern const char* const kStepKeys[kStepCount];

struct WindowPoint {
    int x = 0;
    int y = 0;
    bool operator==(const WindowPoint& o) const { return x == o.x && y == o.y; }
};

struct Settings {
    std::string device;  // empty: none remembered
    std::array<bool, kStepCount> steps{};
    bool sound = false;
    std::optional<WindowPoint> position;
    // The file last loaded into each memory while a device was selected, by
    // device name; full paths.
    std::map<std::string, std::string> flashFiles;
    std::map<std::string, std::string> eepromFiles;
    // Production job files opened or saved, the latest first; full paths.
    std::vector<std::string> recentJobs;
};

// How many job files the list of recent jobs keeps.
constexpr size_t kRecentJobCount = 8;
// `path` at the head of the recent jobs, once, the list cut to its length.
void rememberRecentJob(Settings& settings, const std::string& path);

// The groups of the settings file, below its top level; nothing is read from
// any other group, and no group lies deeper.
constexpr size_t kSettingsGroupCount = 5;
extern const char* const kSettingsGroups[kSettingsGroupCount];

// Entries as the settings file holds them: "Device", "Sound", "Steps/ReadID",
// "Window/X", "Flash/<device key>", "EEPROM/<device key>" and so on.
using SettingsEntries = std::map<std::string, std::string>;

struct SettingsRead {
    Settings settings;
    // "key=value" of every entry that was ignored, for the one-line report.
    std::vector<std::string> rejected;
};

// Booleans are "0" or "1", coordinates decimal within +-100000, paths
// absolute. Unknown keys are ignored without a word.
SettingsRead settingsFromEntries(const SettingsEntries& entries);
SettingsEntries settingsEntries(const Settings& settings);

// A device name as a settings key: letters, digits, '_', '-' and '.' as they
// are, every other byte as %XX, so no name can reach into another group.
std::string deviceSettingsKey(const std::string& device);
// The device name of a key; nothing for a key no name gives.
std::optional<std::string> deviceOfSettingsKey(const std::string& key);

// The devices whose remembered files this run changed.
struct RememberedFileChanges {
    std::set<std::string> flash;
    std::set<std::string> eeprom;
};

// What a closing window writes over the file another window may have written
// meanwhile: the last closer's device, ticks, sound and position, and the
// files of the devices it changed; the other devices' files as on disk.
Settings settingsToStore(const Settings& onDisk, const Settings& run,
                         const RememberedFileChanges& changed);

// The index of the remembered device in the device list; -1 when none is
// remembered or the list no longer has it.
int rememberedDeviceIndex(const std::vector<std::string>& names, const std::string& device);

}  // namespace lorvane
