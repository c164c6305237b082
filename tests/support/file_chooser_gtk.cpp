// The folder of GTK's file chooser, which wx does not report while the
// dialog is shown.
#include <dlfcn.h>
#include <wx/evtloop.h>

#include "tests/support/dialog_answerer.h"

std::string FileChooserFolder(wxDialog* dialog, const std::string& expected, int timeoutMs) {
    // GTK's own functions, found in the running process: the support library
    // needs no GTK headers.
    using GetFolderFn = char* (*)(void*);
    using FreeFn = void (*)(void*);
    const auto getFolder =
        reinterpret_cast<GetFolderFn>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_current_folder"));
    const auto release = reinterpret_cast<FreeFn>(dlsym(RTLD_DEFAULT, "g_free"));
    if (getFolder == nullptr || release == nullptr || dialog == nullptr) return std::string();
    const auto folder = [&] {
        char* name = getFolder(dialog->GetHandle());
        const std::string out = name != nullptr ? name : "";
        release(name);
        return out;
    };
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    wxStopWatch watch;
    while (folder() != expected && watch.Time() < timeoutMs) {
        if (loop.Pending()) {
            loop.Dispatch();
        } else {
            wxMilliSleep(1);
        }
    }
    return folder();
}
