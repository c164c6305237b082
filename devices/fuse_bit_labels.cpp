// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/fuse_bit_labels.h"

#include "devices/hex_text.h"

namespace lorvane {

FuseBitViews fuseBitViewsAtLoad(const DeviceRecord& record) {
    const std::string* lists[3] = {&record.lowFuseBitNames, &record.highFuseBitNames,
                                   &record.extFuseBitNames};
    FuseBitViews views;
    for (int family = 0; family < 3; ++family) {
        std::vector<std::string> names = splitBarList(*lists[family], 8);
        int byteShift = 16 - 8 * family;
        for (int k = 0; k < 8; ++k) {
            uint32_t bit = 1u << (byteShift + 7 - k);
            FuseBitView& view = views[family * 8 + k];
            view.checked = (record.fuseDefault & bit) != 0;
            view.enabled = (record.fuseEnableMask & bit) != 0;
            view.label = std::string(view.checked ? "1 " : "0 ") + names[k];
        }
    }
    return views;
}

}  // namespace lorvane
