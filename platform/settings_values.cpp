// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings_values.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace lorvane {

const char* const kStepKeys[kStepCount] = {
    "ReadID",      "Erase",      "BlankCheck",  "Lock",         "WriteFlash",
    "WriteEEPROM", "WriteFuses", "VerifyFlash", "VerifyEEPROM",
};

const char* const kSettingsGroups[kSettingsGroupCount] = {"Steps", "Window", "Flash", "EEPROM",
                                                          "Jobs"};

namespace {

constexpr long kCoordinateLimit = 100000;
const char kFlashGroup[] = "Flash/";
const char kJobsGroup[] = "Jobs/Recent";
const char kEEPROMGroup[] = "EEPROM/";

std::optional<bool> ParseFlag(const std::string& text) {
    if (text == "0") return false;
    if (text == "1") return true;
    return std::nullopt;
}

std::optional<int> ParseCoordinate(const std::string& text) {
    if (text.empty() || text.size() > 7) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < -kCoordinateLimit || value > kCoordinateLimit) return std::nullopt;
    return static_cast<int>(value);
}

// Absolute: rooted at '/', or absolute as a file name of the platform is
// (a drive or a network name on Windows).
bool IsUsablePath(const std::string& path) {
    if (path.size() <= 1 || path.find('\0') != std::string::npos) return false;
    return path[0] == '/' || std::filesystem::u8path(path).is_absolute();
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsPlainKeyByte(unsigned char c) {
    return std::isalnum(c) && c < 0x80 ? true : c == '_' || c == '-' || c == '.';
}

}  // namespace

std::string deviceSettingsKey(const std::string& device) {
    std::string key;
    for (unsigned char c : device) {
        if (IsPlainKeyByte(c)) {
            key += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            key += escaped;
        }
    }
    return key;
}

std::optional<std::string> deviceOfSettingsKey(const std::string& key) {
    if (key.empty()) return std::nullopt;
    std::string device;
    for (size_t i = 0; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (IsPlainKeyByte(c)) {
            device += static_cast<char>(c);
            continue;
        }
        if (c != '%' || i + 2 >= key.size()) return std::nullopt;
        const int high = HexDigit(key[i + 1]);
        const int low = HexDigit(key[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const unsigned char decoded = static_cast<unsigned char>(high * 16 + low);
        // Only the form deviceSettingsKey writes: a plain byte is never escaped.
        if (IsPlainKeyByte(decoded) || decoded == 0) return std::nullopt;
        device += static_cast<char>(decoded);
        i += 2;
    }
    return device;
}

SettingsRead settingsFromEntries(const SettingsEntries& entries) {
    SettingsRead read;
    Settings& s = read.settings;
    auto reject = [&read](const std::string& key, const std::string& value) {
        read.rejected.push_back(key + "=" + value);
    };
    std::optional<int> x, y;
    std::map<int, std::string> recent;
    for (const auto& [key, value] : entries) {
        if (key == "Device") {
            if (value.empty() || value.find('\0') != std::string::npos)
                reject(key, value);
            else
                s.device = value;
        } else if (key == "Sound") {
            if (auto flag = ParseFlag(value))
                s.sound = *flag;
            else
                reject(key, value);
        } else if (key == "Window/X" || key == "Window/Y") {
            auto coordinate = ParseCoordinate(value);
            if (!coordinate) reject(key, value);
            (key == "Window/X" ? x : y) = coordinate;
        } else if (StartsWith(key, "Steps/")) {
            const auto* end = kStepKeys + kStepCount;
            const auto* step = std::find_if(kStepKeys, end, [&key](const char* name) {
                return key.compare(6, std::string::npos, name) == 0;
            });
            if (step == end) continue;
            if (auto flag = ParseFlag(value))
                s.steps[static_cast<size_t>(step - kStepKeys)] = *flag;
            else
                reject(key, value);
        } else if (StartsWith(key, kFlashGroup) || StartsWith(key, kEEPROMGroup)) {
            const bool flash = StartsWith(key, kFlashGroup);
            const std::string deviceKey =
                key.substr(flash ? sizeof kFlashGroup - 1 : sizeof kEEPROMGroup - 1);
            const std::optional<std::string> device = deviceOfSettingsKey(deviceKey);
            if (!device || !IsUsablePath(value)) {
                reject(key, value);
                continue;
            }
            (flash ? s.flashFiles : s.eepromFiles)[*device] = value;
        } else if (StartsWith(key, kJobsGroup)) {
            const std::string number = key.substr(sizeof kJobsGroup - 1);
            int n = 0;
            for (char c : number) n = (c >= '0' && c <= '9' && n < 100) ? n * 10 + (c - '0') : -1;
            if (number.empty() || n < 1 || n > static_cast<int>(kRecentJobCount) ||
                !IsUsablePath(value)) {
                reject(key, value);
                continue;
            }
            recent[n] = value;
        }
    }
    for (const auto& [n, path] : recent)
        if (std::find(s.recentJobs.begin(), s.recentJobs.end(), path) == s.recentJobs.end())
            s.recentJobs.push_back(path);
    // A position needs both coordinates.
    if (x && y) s.position = WindowPoint{*x, *y};
    return read;
}

SettingsEntries settingsEntries(const Settings& s) {
    SettingsEntries entries;
    if (!s.device.empty()) entries["Device"] = s.device;
    entries["Sound"] = s.sound ? "1" : "0";
    for (size_t k = 0; k < kStepCount; ++k)
        entries[std::string("Steps/") + kStepKeys[k]] = s.steps[k] ? "1" : "0";
    if (s.position) {
        entries["Window/X"] = std::to_string(s.position->x);
        entries["Window/Y"] = std::to_string(s.position->y);
    }
    for (const auto& [device, path] : s.flashFiles)
        entries[kFlashGroup + deviceSettingsKey(device)] = path;
    for (const auto& [device, path] : s.eepromFiles)
        entries[kEEPROMGroup + deviceSettingsKey(device)] = path;
    for (size_t k = 0; k < s.recentJobs.size() && k < kRecentJobCount; ++k)
        entries[kJobsGroup + std::to_string(k + 1)] = s.recentJobs[k];
    return entries;
}

void rememberRecentJob(Settings& settings, const std::string& path) {
    std::vector<std::string>& list = settings.recentJobs;
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    list.insert(list.begin(), path);
    if (list.size() > kRecentJobCount) list.resize(kRecentJobCount);
}

Settings settingsToStore(const Settings& onDisk, const Settings& run,
                         const RememberedFileChanges& changed) {
    Settings stored = run;
    stored.flashFiles = onDisk.flashFiles;
    stored.eepromFiles = onDisk.eepromFiles;
    auto overlay = [](std::map<std::string, std::string>& files,
                      const std::map<std::string, std::string>& ours,
                      const std::set<std::string>& devices) {
        for (const std::string& device : devices) {
            const auto it = ours.find(device);
            if (it == ours.end())
                files.erase(device);
            else
                files[device] = it->second;
        }
    };
    overlay(stored.flashFiles, run.flashFiles, changed.flash);
    overlay(stored.eepromFiles, run.eepromFiles, changed.eeprom);
    return stored;
}

int rememberedDeviceIndex(const std::vector<std::string>& names, const std::string& device) {
    if (device.empty()) return -1;
    const auto it = std::find(names.begin(), names.end(), device);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

}  // namespace lorvane
