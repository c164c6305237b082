// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a virtual chip's memories, fuses and lock byte in a text file
// between runs of the virtual programmer.
#pragma once

#include <string>

#include "emulator/chip.h"

namespace lorvane::emu {

// Writes the chip name and state; erased (0xFF) memory runs are left out.
bool saveState(const std::string& path, const std::string& chipName, const ChipState& state);

// Reads a file written by saveState. `chipName` receives the chip the file
// belongs to; `state` must already have that chip's sizes (freshState).
// False with a message when the file is unreadable or malformed.
bool loadState(const std::string& path, std::string& chipName, ChipState& state,
               std::string& error);

// Only the chip name of a state file ("" when unreadable).
std::string stateChipName(const std::string& path);

}  // namespace lorvane::emu
