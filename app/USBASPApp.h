// The application object: creates the main frame; reads no command line.
#pragma once

#include <wx/wx.h>

class USBASPFrmApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
};
