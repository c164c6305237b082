// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/interface_language.h"

namespace lorvane {

// Windows draws its own dialogs (message boxes, the file dialogs) in the
// language of its installation; there is no gettext layer to switch.
bool UseInterfaceLanguage() {
    return true;
}

}  // namespace lorvane
