// How long one signature check (ReadID) takes on the virtual USBasp: the
// wall time on this machine and the time the programmer model puts on its
// virtual clock (USB requests, ISP bytes at the SCK of each attempt).
//
//   LD_PRELOAD=libumockdev-preload.so.0 bench-signature-check [REPEATS]
//
// Needs a display (run under Xvfb). Three chips: one that answers at the
// first clock option, a factory ATmega8 (1 MHz, answers at the fourth), and
// no chip at all (six attempts and an error box, answered at once here).
#include <wx/modalhook.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "emulator/testbed.h"
#include "frame/USBASPFrm.h"
#include "usbasp/usbasp.h"

namespace fs = std::filesystem;

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// The error box of a chip that never answers is closed at once.
class CloseBoxes : public wxModalDialogHook {
protected:
    int Enter(wxDialog*) override { return wxID_OK; }
    void Exit(wxDialog*) override {}
};

struct Case {
    const char* what;
    std::function<void(lorvane::emu::TestBed&)> prepare;
    unsigned char expected;  // ReadID's result
};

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
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    char dir[] = "/tmp/lorvane-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    fs::copy_file(LORVANE_SHIPPED_DEVICE_XML, fs::path(dir) / "device.xml");
    fs::current_path(dir);

    lorvane::emu::TestBed bed("ATmega8");  // before the frame, which opens the programmer

    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start wxWidgets (no display?)\n");
        return 2;
    }
    CloseBoxes boxes;
    boxes.Register();
    auto* frame = new USBASPFrm(nullptr);
    const int index = frame->WxChoice1->FindString(wxS("ATmega8"), true);
    frame->WxChoice1->SetSelection(index);
    wxCommandEvent choose(wxEVT_CHOICE, frame->WxChoice1->GetId());
    choose.SetEventObject(frame->WxChoice1);
    frame->WxChoice1->GetEventHandler()->ProcessEvent(choose);

    const Case cases[] = {
        {"ATmega8 at 8 MHz (answers at option 5)",
         [](auto& b) {
             b.setChipConnected(true);
             b.setFuses({0xE4, 0xD9, 0xFF});
         },
         1},
        {"factory ATmega8 at 1 MHz (answers at option 2)",
         [](auto& b) {
             b.setChipConnected(true);
             b.setFuses({0xE1, 0xD9, 0xFF});
         },
         1},
        {"no chip (six attempts)", [](auto& b) { b.setChipConnected(false); }, 255},
    };

    std::printf("signature check (ReadID), median of %d runs\n", repeats);
    std::printf("%-48s %10s %12s %9s\n", "chip", "wall ms", "virtual ms", "requests");
    for (const Case& c : cases) {
        c.prepare(bed);
        std::vector<double> wall, virt;
        size_t requests = 0;
        for (int i = 0; i < repeats; ++i) {
            bed.clearLog();
            const double v0 = bed.virtualSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            const unsigned char r = frame->ReadID();
            const auto t1 = std::chrono::steady_clock::now();
            if (r != c.expected) {
                std::fprintf(stderr, "%s: ReadID gave %d\n", c.what, r);
                return 3;
            }
            usbaspDisconnect();
            wall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            virt.push_back((bed.virtualSeconds() - v0) * 1e3);
            requests = bed.vendorLog().size() - 1;  // without the disconnect
        }
        std::printf("%-48s %10.2f %12.2f %9zu\n", c.what, median(wall), median(virt), requests);
    }

    frame->Destroy();
    wxTheApp->ProcessIdle();
    boxes.Unregister();
    usbasp_close();
    wxEntryCleanup();
    std::error_code ec;
    fs::current_path("/");
    fs::remove_all(dir, ec);
    return 0;
}
