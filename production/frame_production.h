// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of production: the page "量产", job files opened and
// saved from it, and the board-after-board loop on the window's timer.
#pragma once

#include <wx/string.h>

class USBASPFrm;

namespace lorvane {

// Builds the page in the main notebook, after the page "编程项".
void CreateProductionPage(USBASPFrm& frame);
// Brings the page "量产" to the front (a job opened from the command line).
void ShowProductionPage(USBASPFrm& frame);

// Opens the job file at `path` into the window: device, files, steps, fuse
// and lock values, serial settings and log. A job that cannot be read, names
// a chip the list lacks or whose files changed loads nothing (the last after
// the user's No). True when the window holds the job.
bool OpenJob(USBASPFrm& frame, const wxString& path);
// Saves the window's job to `path` after the checks a job must pass.
bool SaveJob(USBASPFrm& frame, const wxString& path);

// Starts the loop on the job the page holds; a box says why it cannot.
bool StartProduction(USBASPFrm& frame);
// The stop button: at once while waiting, after the board while one runs.
void StopProduction(USBASPFrm& frame);
// The loop is waiting for, running or waiting after a board.
bool ProductionActive(const USBASPFrm& frame);

// The loop's work of one timer tick while no run step is under way.
void ProductionTick(USBASPFrm& frame);

}  // namespace lorvane
