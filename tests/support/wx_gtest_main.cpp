// main() of the GUI test executables: starts wxWidgets once, without a main
// loop, with the program's own set-up around it (its interface language),
// and turns wx assertions and unanswered dialogs into test failures.
#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/wx.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/program_start.h"
#include "platform/device_file_search.h"

namespace {

// Starts as the program's application object does, without its window.
class TestApp : public wxApp {
public:
    bool OnInit() override {
        lorvane::OnceToolkitStarted();
        return true;
    }
};

void AssertToFailure(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "wx assert in " << func.utf8_str() << ": " << cond.utf8_str() << " " << msg.utf8_str();
}

// Registered first, so consulted last: a modal dialog nobody expected fails the
// test and is cancelled instead of blocking a headless run for ever.
class FailUnexpectedDialogs : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dlg) override {
        ADD_FAILURE() << "unexpected modal dialog " << dlg->GetClassInfo()->GetClassName() << " '"
                      << dlg->GetTitle().utf8_str() << "'";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // discovery needs no display

#ifdef __WXGTK__
    // Without a session bus GLib autolaunches one by running dbus-launch and
    // reading its output, which under the USB test bed's preload library can
    // block the file chooser for ever; settings come from memory instead of
    // dconf for the same reason. A bus that really exists is kept.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lorvane-test-bus", 0);
    setenv("GSETTINGS_BACKEND", "memory", 0);
    // A frame made outside the frame fixture (which gives each case a folder
    // of its own) finds no settings and cannot write any in the user's home:
    // nobody, root included, can make a folder in /proc.
    setenv("XDG_CONFIG_HOME", "/proc/lorvane-test-config", 1);
#endif

    // device.xml is looked for in each case's working directory and in the
    // folders a case gives, never in the machine's data folders: a database
    // installed there would stand in for one a case means to be missing.
    lorvane::replaceDataFoldersOfProcess(std::vector<std::string>{});

    lorvane::BeforeToolkitStarts();
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "wxEntryStart failed: no X display?\n");
        return 2;
    }
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return 2;
    }
    wxTheApp->SetExitOnFrameDelete(false);
    wxSetAssertHandler(AssertToFailure);
    delete wxLog::SetActiveTarget(new wxLogStderr);

    FailUnexpectedDialogs fallback;
    fallback.Register();
    const int rc = RUN_ALL_TESTS();
    fallback.Unregister();

    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
