// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/interface_language.h"

#include <clocale>
#include <cstdlib>

namespace lorvane {

namespace {

bool SetCUtf8(int category) {
    return std::setlocale(category, "C.UTF-8") != nullptr ||
           std::setlocale(category, "C.utf8") != nullptr;
}

}  // namespace

// gettext takes the language from LANGUAGE, but ignores LANGUAGE while the
// messages category is the "C" locale, which it stays in here: wxWidgets
// keeps GTK from calling setlocale. C.UTF-8 is not "C" to gettext and is
// built into glibc, so it needs no locale the system may lack (zh_CN.UTF-8
// would). gettext hands a text over in LC_CTYPE's character set: in "C"
// (ASCII) every Chinese character of the C library's error texts becomes a
// "?", and GLib, which converts them from that set, gets them so; hence
// LC_CTYPE C.UTF-8 as well. Character classes of ASCII are the same there;
// file names keep the encoding wxWidgets takes from the user's environment.
bool UseInterfaceLanguage() {
    setenv("LANGUAGE", kInterfaceLanguage, 1);
    const bool messages = SetCUtf8(LC_MESSAGES);
    SetCUtf8(LC_CTYPE);
    return messages;
}

}  // namespace lorvane
