// SPDX-License-Identifier: GPL-3.0-or-later
// What the page "量产" shows: the job's path, the loop's state and result,
// the counters, the recent jobs and the programmers found.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

class USBASPFrm;

namespace lorvane {

// The loop's phase, counters and buttons as they stand.
void ShowProductionState(USBASPFrm& frame);
// The large result text, on a green (good), red (bad) or plain background.
enum class ResultTone { Plain, Good, Bad, Warning };
void ShowProductionResult(USBASPFrm& frame, const wxString& text, ResultTone tone);

// The recent jobs of the settings in their list; a choice opens one.
void FillRecentJobs(USBASPFrm& frame);
void OpenRecentJob(USBASPFrm& frame);
// `path` opened or saved: at the head of the recent jobs.
void RememberRecentJob(USBASPFrm& frame, const wxString& path);

// The programmers on the bus in the list, the bound one selected.
void ListProgrammers(USBASPFrm& frame);
// The list's choice binds the window to that programmer (refused while the
// programmer is in use).
void BindChosenProgrammer(USBASPFrm& frame);

}  // namespace lorvane
