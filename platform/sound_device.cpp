// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound_device.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace lorvane::detail {

namespace {

// Digits from `i` on; false when there are none.
bool SkipDigits(const std::string& s, std::size_t& i) {
    const std::size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i > start;
}

bool IsPlaybackNodeName(const std::string& name) {
    std::size_t i = 0;
    if (name.compare(0, 4, "pcmC") != 0) return false;
    i = 4;
    if (!SkipDigits(name, i) || i >= name.size() || name[i] != 'D') return false;
    ++i;
    return SkipDigits(name, i) && i + 1 == name.size() && name[i] == 'p';
}

}  // namespace

bool HasPlaybackNode(const std::string& dir) {
    // Listing a folder opens no device file.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (IsPlaybackNodeName(it->path().filename().string())) return true;
    }
    return false;
}

bool SoundDeviceWorthTrying() {
    const char* config = std::getenv("ALSA_CONFIG_PATH");
    if (config != nullptr && *config != '\0') return true;
    // Under the USB test bed's preload library every failed open of a /dev
    // path takes a slot of a small table for good, and ALSA's card probe
    // makes dozens of them: with a sound card present the process would
    // abort at the first tone, so the tones keep their time in silence.
    const char* testBed = std::getenv("UMOCKDEV_DIR");
    if (testBed != nullptr && *testBed != '\0') return false;
    static const bool hasPlayback = HasPlaybackNode("/dev/snd");
    return hasPlayback;
}

}  // namespace lorvane::detail
