// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/USBASPApp.h"

#include <cstdio>
#include <string>
#include <vector>

#include "frame/USBASPFrm.h"
#include "frame/file_name_text.h"
#include "frame/program_start.h"
#include "platform/command_line.h"
#include "platform/program_arguments.h"
#include "platform/working_dir.h"
#include "production/frame_production.h"
#include "usbasp/usbasp.h"

wxIMPLEMENT_APP_NO_MAIN(USBASPFrmApp);

std::string USBASPFrmApp::StartFile;
std::string USBASPFrmApp::StartJob;
bool USBASPFrmApp::StartJobLoop = false;

// The command line is read here, before GTK starts: --help and --version
// answer without a display, and GTK never sees the arguments.
int main(int argc, char** argv) {
    const lorvane::CommandLine line = lorvane::parseCommandLine(
        lorvane::programArguments(argc, argv), lorvane::WorkingDirectory());
    switch (line.action) {
        case lorvane::CommandLine::Action::kHelp:
            std::fputs(lorvane::usageText().c_str(), stdout);
            return 0;
        case lorvane::CommandLine::Action::kVersion:
            std::fputs(lorvane::versionText().c_str(), stdout);
            return 0;
        case lorvane::CommandLine::Action::kMisuse:
            std::fprintf(stderr, "lorvane: %s\n%s", line.error.c_str(),
                         lorvane::usageText().c_str());
            return 2;
        case lorvane::CommandLine::Action::kRun:
            break;
    }
    USBASPFrmApp::StartFile = line.file;
    USBASPFrmApp::StartJob = line.job;
    USBASPFrmApp::StartJobLoop = line.start;
    usbaspBindProgrammer(line.programmer);
    lorvane::BeforeToolkitStarts();
    int wxArgc = 1;
    return wxEntry(wxArgc, argv);
}

// Deliberately does not call wxApp::OnInit: main has read the command line.
bool USBASPFrmApp::OnInit() {
    lorvane::OnceToolkitStarted();
    USBASPFrm* frame = new USBASPFrm(nullptr);
    SetTopWindow(frame);
    frame->Show();
    if (!StartFile.empty()) frame->OpenFileAt(FileNameFromBytes(StartFile));
    // A job that did not open (its box said why, or the user said No to a
    // changed file) starts nothing.
    if (!StartJob.empty() && lorvane::OpenJob(*frame, FileNameFromBytes(StartJob))) {
        lorvane::ShowProductionPage(*frame);
        if (StartJobLoop) lorvane::StartProduction(*frame);
    }
    return true;
}

int USBASPFrmApp::OnExit() {
    return 0;
}
