// SPDX-License-Identifier: GPL-3.0-or-later
// device.xml as text: <class> per group, <type> per run of chips with the
// same lock-instruction form, <IC> per chip with its <FUSE> and <VALUE>s.
#pragma once

#include "chips.h"

#include <string>
#include <vector>

namespace devicedb {

std::string deviceXml(const std::vector<ChipEntry>& entries);

}  // namespace devicedb
