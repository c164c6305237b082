// SPDX-License-Identifier: GPL-3.0-or-later
// What the frame's chip operations share: their message boxes, status texts
// and tones, the start of a programming session and the signature gate.
#pragma once

#include <wx/string.h>

#include "usbasp/link_claim.h"

class USBASPFrm;

namespace lorvane {

// Error box: caption "出错了！", error icon, OK; parented to the frame.
void ChipErrorBox(USBASPFrm& frame, const wxString& text);
// Notice: caption "提示", information icon, OK.
void ChipNotice(USBASPFrm& frame, const wxString& text);
// While a production board runs (Sequencer.keepMessages), the two boxes
// above keep their text for the board's result instead; true then.
bool KeptForBoard(USBASPFrm& frame, const wxString& text);
// Question: caption "提示", question icon, Yes and No with No the default
// (Return stops); true on Yes.
bool ChipQuestion(USBASPFrm& frame, const wxString& text);
// Field 0 of the status bar.
void ChipStatus(USBASPFrm& frame, const wxString& text);

// The signal of one, two or three tones (see signal_pattern.h), played only
// while the frame's sound option is on.
void ChipSignal(const USBASPFrm& frame, int tones);
// The same signal, whatever the sound option says.
void PlaySignal(int tones);

// The error box of a programmer that could not be opened:
// "编程器未连接，请检查！", and when the last discovery found one this user
// may not open, a second line on how to allow it.
void ProgrammerMissingBox(USBASPFrm& frame);

// The box of a chip that does not enter programming mode: "进入编程模式失败！",
// and for a chip that takes its programming data on PE0/PE1 which pins to wire.
void ProgrammingModeBox(USBASPFrm& frame);

// Opens the programmer, connects with the S51 flag and the clock option and
// enables programming. On failure shows ProgrammerMissingBox or
// "进入编程模式失败！", sends disconnect and returns false.
bool OpenChipSession(USBASPFrm& frame);

// True when the last signature read matched, or the user chose to go on
// after being asked. When other chips of the list carry the signature read,
// the box offers them (OfferMatchingChips); a switch to one is a false.
bool ContinueDespiteMismatch(USBASPFrm& frame);

// ReadID, then on a signature other than the device's the question whether
// to go on. False when the caller must stop; nothing more has been sent then.
bool SignatureGate(USBASPFrm& frame);

// Whether a device record is loaded; without one, the error box that says
// no chip operation can be done.
bool DeviceReady(USBASPFrm& frame);

// A one-shot operation takes the programmer for its whole length. It stays
// off without a device record (DeviceReady's box), while a run or read-back, a transfer thread or
// another operation (from a nested event loop) is using it: the claim holds nothing then, and the
// status bar says why.
UsbaspClaim ClaimForOneShot(USBASPFrm& frame);

}  // namespace lorvane
