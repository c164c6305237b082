// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's place on Windows: the user's roaming application
// data, %APPDATA%\Lorvane\settings.ini, where Windows programs keep theirs.
#include "platform/settings_file.h"
#include "platform/utf16_text_win.h"

namespace lorvane {

// `home` is the application-data folder (APPDATA), `accountHome` the one
// under the user's profile; XDG_CONFIG_HOME means nothing here.
std::string settingsFilePath(const char* /*xdgConfigHome*/, const char* home,
                             const std::string& accountHome) {
    const std::string base = home != nullptr && home[0] != '\0' ? std::string(home) : accountHome;
    if (base.empty()) return std::string();
    return base + "\\Lorvane\\settings.ini";
}

std::string settingsFilePathOfProcess() {
    const std::string appData = detail::Environment(L"APPDATA");
    const std::string profile = detail::Environment(L"USERPROFILE");
    return settingsFilePath(nullptr, appData.c_str(),
                            profile.empty() ? std::string() : profile + "\\AppData\\Roaming");
}

}  // namespace lorvane
