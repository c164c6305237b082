// SPDX-License-Identifier: GPL-3.0-or-later
// File names between wxString and the GUI-free modules, which take them as
// the bytes the platform layer passes to the system: the file-name encoding
// on Linux, UTF-8 on Windows (where the platform layer converts to UTF-16).
#pragma once

#include <wx/string.h>

#include <string>

std::string FileNameBytes(const wxString& name);
wxString FileNameFromBytes(const std::string& bytes);
