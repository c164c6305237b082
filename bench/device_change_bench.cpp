// How much a device change costs, for the largest shipped chip against a
// small one: CPU time of the change (record load, blank images, new grids)
// plus the first paint of the flash grid, and the memory it leaves in use.
//
//   bench-device-change [REPEATS] [SMALL_CHIP] [LARGE_CHIP]
//
// Needs a display (run under Xvfb). Works in a temporary directory holding
// a copy of the shipped device.xml. The two chips are changed to in turn,
// from a third chip each time, and the medians are printed side by side.
#include "frame/USBASPFrm.h"

#include <wx/wx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long rssKb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void pump() {
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
}

void choose(USBASPFrm* frame, const wxString& name) {
    int index = frame->WxChoice1->FindString(name, true);
    if (index == wxNOT_FOUND) {
        std::fprintf(stderr, "no device %s\n", static_cast<const char*>(name.utf8_str()));
        std::exit(2);
    }
    frame->WxChoice1->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, frame->WxChoice1->GetId());
    event.SetEventObject(frame->WxChoice1);
    event.SetInt(index);
    frame->WxChoice1->GetEventHandler()->ProcessEvent(event);
}

struct Sample {
    double load;   // the change itself: record, labels, images, grids
    double total;  // and the window's repaint with the flash grid
    long rss;
};

// One change to `name` from `from`, with the flash grid shown and painted.
Sample change(USBASPFrm* frame, const wxString& from, const wxString& name) {
    choose(frame, from);
    pump();
    double start = cpuMs();
    choose(frame, name);
    double loaded = cpuMs();
    frame->WxGridFlash->Refresh();
    frame->WxGridFlash->Update();
    pump();
    return {loaded - start, cpuMs() - start, rssKb()};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The frames start as on a first start, whatever the user's settings
    // say, and keep what they save in a folder of their own.
    char settingsHome[] = "/tmp/lorvane-settings-XXXXXX";
    if (mkdtemp(settingsHome) != nullptr) setenv("XDG_CONFIG_HOME", settingsHome, 1);
    int repeats = argc > 1 ? std::atoi(argv[1]) : 20;
    wxString small = argc > 2 ? wxString(argv[2]) : wxString("ATtiny13");
    wxString large = argc > 3 ? wxString(argv[3]) : wxString("ATmega2560");
    wxString other = wxS("ATmega8");

    fs::path dir = fs::temp_directory_path() / ("lorvane-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(LORVANE_SHIPPED_DEVICE_XML, dir / "device.xml",
                  fs::copy_options::overwrite_existing);
    fs::current_path(dir);

    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start wxWidgets (no display?)\n");
        return 1;
    }
    wxTheApp->SetExitOnFrameDelete(false);
    wxSetAssertHandler(nullptr);
    auto* frame = new USBASPFrm(nullptr);
    frame->Show();
    frame->WxNotebookMain->SetSelection(static_cast<size_t>(
        frame->WxNotebookMain->FindPage(frame->WxPageFlash)));  // so the grid paints
    pump();

    std::vector<double> load[2], total[2];
    long rss[2] = {0, 0};
    long before = rssKb();
    for (int i = 0; i < repeats; ++i) {
        for (int k = 0; k < 2; ++k) {
            Sample s = change(frame, other, k == 0 ? small : large);
            load[k].push_back(s.load);
            total[k].push_back(s.total);
            rss[k] = std::max(rss[k], s.rss);
        }
    }
    std::printf(
        "device change, CPU ms (median of %d): the change alone / with the repaint;"
        " resident memory after it\n",
        repeats);
    for (int k = 0; k < 2; ++k) {
        const wxString& name = k == 0 ? small : large;
        choose(frame, name);
        std::printf("%-12s %7.2f / %7.2f ms   rss %7ld KB   flash %6.0f bytes, %5d grid rows\n",
                    static_cast<const char*>(name.utf8_str()), median(load[k]), median(total[k]),
                    rss[k], frame->FlashSize, frame->WxGridFlash->GetNumberRows());
    }
    // For scale: repainting the whole window with no change at all.
    std::vector<double> repaint;
    for (int i = 0; i < repeats; ++i) {
        double start = cpuMs();
        frame->Refresh();
        frame->Update();
        pump();
        repaint.push_back(cpuMs() - start);
    }
    // The Default button's reload: record, labels and fuse boxes, no new grids.
    std::vector<double> reload;
    for (int i = 0; i < repeats; ++i) {
        double start = cpuMs();
        frame->LoadDeviceInfo(frame->DeviceName, false);
        frame->Update();
        pump();
        reload.push_back(cpuMs() - start);
    }
    std::printf("reload without reset (no new images or grids), with the repaint: %.2f ms\n",
                median(reload));
    std::printf("repaint of the whole window alone: %.2f ms\n", median(repaint));
    std::printf("resident before the changes %ld KB, peak %ld KB\n", before, peakKb());

    frame->Destroy();
    pump();
    wxTheApp->OnExit();
    wxEntryCleanup();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
