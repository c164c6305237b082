// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: creates the main frame and loads the file named
// on the command line, if any.
#pragma once

#include <wx/wx.h>

class USBASPFrmApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

    // The full path of the file to load at start; empty for none.
    static wxString StartFile;
};
