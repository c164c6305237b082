// The question before a fuse write that can shut the programmer out of the
// chip (see fuses/fuse_lockout.h for the judgement).
#pragma once

class USBASPFrm;

namespace lorvane {

// True when the fuse bytes about to be written are harmless, or the user
// answered Yes. The box (caption "提示", question icon, Yes and No with No as
// the default) names each risky bit and the new clock source and says what
// follows.
bool ConfirmFuseWrite(USBASPFrm& frame);

}  // namespace lorvane
