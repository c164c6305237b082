#include "app/USBASPApp.h"

#include "frame/USBASPFrm.h"

IMPLEMENT_APP(USBASPFrmApp)

// Deliberately does not call wxApp::OnInit: the program takes no arguments,
// so the command line is never parsed.
bool USBASPFrmApp::OnInit() {
    USBASPFrm* frame = new USBASPFrm(nullptr);
    SetTopWindow(frame);
    frame->Show();
    return true;
}

int USBASPFrmApp::OnExit() {
    return 0;
}
