// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/program_start.h"

#include "frame/toolkit_language.h"
#include "platform/interface_language.h"

namespace lorvane {

void BeforeToolkitStarts() {
    UseInterfaceLanguage();
}

void OnceToolkitStarted() {
    UseChineseWxCatalog();
}

}  // namespace lorvane
