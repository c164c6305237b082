// SPDX-License-Identifier: GPL-3.0-or-later
// The question before a fuse write that can shut the programmer out of the
// chip (see fuses/fuse_lockout.h for the judgement).
#pragma once

#include <cstdint>
#include <optional>

class USBASPFrm;

namespace lorvane {

// True when the fuse bytes about to be written are harmless to the chip
// whose own bytes are `chipWord`, or the user answered Yes. The box
// (caption "提示", question icon, Yes and No with No as the default) names
// each risky bit, the new clock setting and a reserved start-up time, and
// says what follows. Without the chip's bytes (nullopt: they could not be
// read), or when device.xml no longer gives the device's clock fields, it
// always asks and says why the check could not be made.
bool ConfirmFuseWrite(USBASPFrm& frame, const std::optional<uint32_t>& chipWord);

}  // namespace lorvane
