// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/file_name_text.h"

std::string FileNameBytes(const wxString& name) {
    return std::string(name.fn_str());
}

wxString FileNameFromBytes(const std::string& bytes) {
    return wxString(bytes.c_str(), *wxConvFileName);
}
