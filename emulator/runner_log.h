// SPDX-License-Identifier: GPL-3.0-or-later
// Text form of the setup-packet log the virtual-usbasp runner writes.
#pragma once

#include <ostream>
#include <vector>

#include "emulator/virtual_usbasp.h"

namespace lorvane::emu {

// One line per control transfer: the eight setup bytes as on the wire, the
// result, the data stage (hex) and the virtual time.
void writeSetupLog(std::ostream& out, const std::vector<SetupRecord>& log);

const char* functionName(uint8_t func);

}  // namespace lorvane::emu
