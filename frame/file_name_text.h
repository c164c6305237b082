// SPDX-License-Identifier: GPL-3.0-or-later
// File names between wxString and the GUI-free modules, which take them as
// the bytes the platform layer passes to the system: the file-name encoding
// on Linux, UTF-8 on Windows (where the platform layer converts to UTF-16).
#pragma once

#include <wx/string.h>

#include <string>

std::string FileNameBytes(const wxString& name);
wxString FileNameFromBytes(const std::string& bytes);

// `name` as the window shows it: a byte that is no character in the
// file-name encoding (FileNameFromBytes keeps it as a private-use character,
// which a font draws as nothing or as a box) shows as U+FFFD, the mark that
// says a character cannot be shown. Only for showing: the name itself stays
// as it was, so that it still opens the file.
inline wxString ShownFileName(const wxString& name) {
    // Where wxWidgets' UTF-8 conversion puts the bytes it cannot decode.
    constexpr wxUniChar::value_type kFirst = 0x100000, kLast = 0x1000FF;
    wxString shown;
    shown.reserve(name.length());
    for (const wxUniChar c : name) {
        const wxUniChar::value_type code = c.GetValue();
        shown += code >= kFirst && code <= kLast ? wxUniChar(0xFFFD) : c;
    }
    return shown;
}
