// SPDX-License-Identifier: GPL-3.0-or-later
// After a fuse or lock write that did not complete: whether the programmer
// is still there, and what the chip holds now, read back when the link
// allows, so that the window never shows unwritten bytes as the chip's.
#pragma once

#include <cstdint>
#include <optional>

#include <wx/string.h>

class USBASPFrm;

namespace lorvane {

// What became of the link after a failed exchange.
enum class LinkAfterFailure {
    kLost,        // the programmer cannot be opened again
    kChipSilent,  // it opens, but the chip does not enter programming mode
    kBack,        // a new session is open: the chip can be read
};

// Lets go of the chip and opens a new session without any box.
LinkAfterFailure ReopenAfterFailure(USBASPFrm& frame);

// `what` ("写高位熔丝失败！"), preceded by "编程器连接中断：" when the
// programmer is gone.
wxString FailureText(LinkAfterFailure link, const wxString& what);

// The fuse bytes the device has, read from the chip in an open session;
// nullopt when an exchange failed.
std::optional<uint32_t> ReadChipFuses(USBASPFrm& frame);

// A fuse write that failed (`what` says where): the chip's bytes read back
// into the editor when the link allows, else the editor's bytes said not to
// be on the chip; one error box and the status text.
void ReportFailedFuseWrite(USBASPFrm& frame, const wxString& what);

// The same for the lock byte, read in the form `readForm`.
void ReportFailedLockWrite(USBASPFrm& frame, const wxString& what, unsigned char readForm);

}  // namespace lorvane
