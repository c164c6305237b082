// SPDX-License-Identifier: GPL-3.0-or-later
// The language of the toolkits' own texts (dialog buttons, the file chooser),
// which must match the window's Chinese whatever the user's locale.
#pragma once

namespace lorvane {

// The gettext language of this process's messages: GTK's and GLib's own
// texts, as gettext looks them up.
inline constexpr const char* kInterfaceLanguage = "zh_CN";

// Makes gettext answer in kInterfaceLanguage, in UTF-8, from the catalogs
// installed with each library (gtk30 of libgtk-3-common, glib20, libc, ...).
// Call before GTK starts. The messages and character-type categories become
// C.UTF-8; numbers and dates keep the "C" locale the process started with.
// Returns false when the messages category could not be switched (no
// C.UTF-8 locale); the libraries then speak their own English.
bool UseInterfaceLanguage();

}  // namespace lorvane
