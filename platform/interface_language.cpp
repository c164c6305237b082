// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/interface_language.h"

#include <clocale>
#include <cstdlib>

namespace lorvane {

// gettext takes the language from LANGUAGE, but ignores LANGUAGE while the
// messages category is the "C" locale, which it stays in here: wxWidgets
// keeps GTK from calling setlocale. C.UTF-8 is not "C" to gettext and is
// built into glibc, so it needs no locale the system may lack (zh_CN.UTF-8
// would); GTK binds its domains to UTF-8, so the texts arrive as UTF-8 in
// any LC_CTYPE.
bool UseInterfaceLanguage() {
    setenv("LANGUAGE", kInterfaceLanguage, 1);
    return std::setlocale(LC_MESSAGES, "C.UTF-8") != nullptr ||
           std::setlocale(LC_MESSAGES, "C.utf8") != nullptr;
}

}  // namespace lorvane
