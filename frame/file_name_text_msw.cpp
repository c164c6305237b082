// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/file_name_text.h"

std::string FileNameBytes(const wxString& name) {
    return std::string(name.utf8_str());
}

wxString FileNameFromBytes(const std::string& bytes) {
    return wxString::FromUTF8(bytes.c_str());
}
