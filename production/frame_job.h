// SPDX-License-Identifier: GPL-3.0-or-later
// The production job the window holds, as a job file would give it.
#pragma once

#include <optional>

#include <wx/string.h>

#include "production/job_file.h"
#include "production/serial_number.h"

class USBASPFrm;

namespace lorvane {

// The job of the window: the device, the files whose bytes the images hold
// (unchanged since they were loaded), the ticked steps, the fuse and lock
// bytes set in this window, the page's serial settings (checked against the
// chip and the files) and log. nullopt with `error` (Chinese) when the
// window holds no job a loop could run.
std::optional<Job> JobOfWindow(USBASPFrm& frame, wxString& error);

// What is wrong with serial settings, in Chinese; empty for none.
wxString SerialErrorText(const SerialResult& result);

}  // namespace lorvane
