// SPDX-License-Identifier: GPL-3.0-or-later
#include "chip/lock_form.h"

#include "chip/isp_commands.h"
#include "devices/chip_class.h"

namespace lorvane {

LockForms lockFormsFor(uint8_t chipClass) {
    switch (chipClass) {
        case kChipMega:
            return {true, kLockReadMega, kLockWriteMega};
        case kChipTiny:
            return {true, kLockReadTiny, kLockWriteTiny};
        case kChipS51:
            return {true, kLockReadS51, kLockWriteS51};
        default:
            return {};
    }
}

}  // namespace lorvane
