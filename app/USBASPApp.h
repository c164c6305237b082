// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: creates the main frame and loads the file or
// opens the production job named on the command line, if any.
#pragma once

#include <wx/wx.h>

#include <string>

class USBASPFrmApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

    // The full path of the file to load at start, as the system names it
    // (bytes that need not be UTF-8); empty for none. Turned into a wxString
    // only once the toolkit has chosen its file-name conversion.
    static std::string StartFile;
    // The production job to open at start, as StartFile; and whether its
    // loop starts once it has opened (--start).
    static std::string StartJob;
    static bool StartJobLoop;
};
