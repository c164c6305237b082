// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between the UTF-8 strings of the GUI-free modules and wxString.
// Explicit on purpose: after wx start-up the C locale is "C", and an implicit
// narrow conversion would lose every Chinese character.
#pragma once

#include <wx/string.h>

#include <string>

inline std::string ToUtf8(const wxString& s) {
    return std::string(s.utf8_str());
}
inline wxString FromUtf8(const std::string& s) {
    return wxString::FromUTF8(s.c_str());
}
// Characters, for the modules that count them (the shown paths).
inline std::u32string ToU32(const wxString& s) {
    const std::wstring w = s.ToStdWstring();
    return std::u32string(w.begin(), w.end());
}
inline wxString FromU32(const std::u32string& s) {
    return wxString(std::wstring(s.begin(), s.end()));
}
