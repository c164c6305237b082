// SPDX-License-Identifier: GPL-3.0-or-later
// The modification time of an image file, as the loads record it and the
// reload watch compares it.
#pragma once

#include <wx/filefn.h>
#include <wx/log.h>

#include <cstdint>

namespace lorvane {

// Seconds as the file system reports them; -1 when the file cannot be read
// (no log window: a missing file is reported by the load itself).
inline int32_t FileModificationTime(const wxString& path) {
    wxLogNull quiet;
    return static_cast<int32_t>(wxFileModificationTime(path));
}

}  // namespace lorvane
