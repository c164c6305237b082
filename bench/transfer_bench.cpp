// Write + verify of a flash image on the virtual USBasp, Lorvane against
// avrdude on the same virtual chip at the same SCK, in device time by the
// programmer's virtual clock; the floor the chip itself sets; the host CPU
// used; the largest gap between two 100 ms timer ticks during a 256 KB
// write; resident memory with the largest chip and image loaded.
//
//   LD_PRELOAD=libumockdev-preload.so.0 xvfb-run -a bench-transfer
//
// Needs srec_cat, avrdude and the virtual-usbasp runner (VIRTUAL_USBASP).
#include <sys/resource.h>
#include <wx/modalhook.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chip/frame_chip_session.h"
#include "emulator/state_file.h"
#include "emulator/testbed.h"
#include "frame/USBASPFrm.h"
#include "memory/transfer_monitor.h"
#include "usbasp/usbasp.h"

namespace fs = std::filesystem;

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class CloseBoxes : public wxModalDialogHook {
protected:
    int Enter(wxDialog*) override { return wxID_OK; }
    void Exit(wxDialog*) override {}
};

struct Case {
    const char* what;
    const char* chip;
    const char* part;      // avrdude's name
    std::string srecArgs;  // srec_cat generator of the image
    double pageWriteMs;    // tWD_FLASH
    int pageSize;
};

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long RssKiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 10, '\n');
    }
    return 0;
}

// Runs the GUI loop until the transfer has ended.
bool Pump(USBASPFrm* f, int timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    while (true) {
        const lorvane::TransferRecord r = f->Transfer->record();
        if (r.finished && (r.failed || f->WxGauProcess->GetValue() == 100)) return !r.failed;
        wxTheApp->Yield(true);
        wxMilliSleep(1);
        const auto now = std::chrono::steady_clock::now();
        if (std::chrono::duration<double, std::milli>(now - start).count() > timeoutMs)
            return false;
    }
}

// A 100 ms timer like the window's, delivered by the same GUI loop: the
// largest gap between two of its ticks is how long the window went unserved.
class TickRecorder : public wxTimer {
public:
    void Notify() override {
        const auto now = std::chrono::steady_clock::now();
        if (seen_)
            largestMs =
                std::max(largestMs, std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
        seen_ = true;
    }
    double largestMs = 0;

private:
    std::chrono::steady_clock::time_point last_;
    bool seen_ = false;
};

void Select(USBASPFrm* f, const char* name) {
    const int index = f->WxChoice1->FindString(wxString::FromUTF8(name), true);
    f->WxChoice1->SetSelection(index);
    wxCommandEvent choose(wxEVT_CHOICE, f->WxChoice1->GetId());
    choose.SetEventObject(f->WxChoice1);
    f->WxChoice1->GetEventHandler()->ProcessEvent(choose);
}

bool Load(USBASPFrm* f, const std::string& path) {
    const fs::path p(path);
    f->FileDir = wxString::FromUTF8(p.parent_path().c_str());
    f->FileName = wxString::FromUTF8(p.filename().c_str());
    f->FileExt = wxS("HEX");
    f->OpenFile(USBASPFrm::FLASH);
    return f->FlashDataLen > 0;
}

// Virtual seconds of an avrdude run as the runner reports them; < 0 on failure.
double AvrdudeSeconds(const std::string& chip, const std::string& state, const std::string& args) {
    const std::string cmd = "env -u LD_PRELOAD -u UMOCKDEV_DIR " + std::string(VIRTUAL_USBASP) +
                            " --timeout 600 --chip " + chip + " --state " + state +
                            " -- avrdude -q -q " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char line[512];
    double seconds = -1;
    while (fgets(line, sizeof line, p)) {
        double s;
        if (std::sscanf(line, "[virtual-usbasp] virtual clock %lf s", &s) == 1) seconds = s;
    }
    return pclose(p) == 0 ? seconds : -1;
}

struct Bytes {
    long total = 0, pages = 0;
};

// Data bytes and pages holding data in the image the window loaded.
Bytes Count(const std::vector<unsigned char>& image, int length, int pageSize) {
    Bytes b;
    for (int page = 0; page < length; page += pageSize) {
        bool any = false;
        for (int i = page; i < length && i < page + pageSize; ++i)
            if (image[static_cast<size_t>(i)] != 0xFF) any = true, ++b.total;
        b.pages += any;
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    // The frames start as on a first start, whatever the user's settings
    // say, and keep what they save in a folder of their own.
    char settingsHome[] = "/tmp/lorvane-settings-XXXXXX";
    if (mkdtemp(settingsHome) != nullptr) setenv("XDG_CONFIG_HOME", settingsHome, 1);
    char dir[] = "/tmp/lorvane-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    fs::copy_file(LORVANE_SHIPPED_DEVICE_XML, fs::path(dir) / "device.xml");
    fs::current_path(dir);

    lorvane::emu::TestBed bed("ATmega8");
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start wxWidgets (no display?)\n");
        return 2;
    }
    CloseBoxes boxes;
    boxes.Register();
    auto* frame = new USBASPFrm(nullptr);
    Select(frame, "ATmega8");
    const long rssSmall = RssKiB();

    const Case cases[] = {
        {"ATmega328P dense 32 KB", "ATmega328P", "m328p", "-generate 0 0x8000 -random", 4.5, 128},
        {"ATmega2560 sparse (8 KB boot)", "ATmega2560", "m2560",
         "-generate 0x3E000 0x40000 -random", 4.5, 256},
        {"ATmega2560 dense 256 KB", "ATmega2560", "m2560", "-generate 0 0x40000 -random", 4.5, 256},
    };
    double largestGap = 0;
    for (bool erase : {false, true}) {
        std::printf("\n%-30s %8s | %10s %10s %6s | %9s %6s | %8s %6s | %7s %7s\n",
                    erase ? "erase + write + verify" : "write + verify", "SCK kHz", "Lorvane s",
                    "avrdude s", "ratio", "floor s", "ratio", "CPU s", "share", "write", "verify");
        for (const Case& c : cases) {
            const std::string hex =
                std::string(dir) + "/" + c.chip + std::to_string(&c - cases) + ".hex";
            const std::string gen = "srec_cat " + c.srecArgs + " -o " + hex + " -intel";
            if (std::system(gen.c_str()) != 0) return 3;
            bed.replaceChip(c.chip);
            bed.setFuses({0xE2, 0xD9, 0xFF});  // 8 MHz RC: SCK up to 2 MHz
            const lorvane::emu::ChipState fresh = bed.chipState();
            Select(frame, c.chip);
            if (frame->ReadID() != 1 || !Load(frame, hex)) return 4;
            const uint32_t sck = bed.sckHz();

            const double v0 = bed.virtualSeconds(), cpu0 = CpuSeconds();
            if (erase ? !frame->EraseTarget() : !frame->chipEntryProgram()) return 5;
            TickRecorder ticks;
            ticks.Start(100);
            if (frame->ChipWrite(USBASPFrm::FLASH) != 1 || !Pump(frame, 600000)) return 6;
            ticks.Stop();
            largestGap = std::max(largestGap, ticks.largestMs);
            const double written = bed.virtualSeconds() - v0;
            if (frame->ChipVerify(USBASPFrm::FLASH) != 1 || !Pump(frame, 600000)) return 7;
            const double lorvane = bed.virtualSeconds() - v0, cpu = CpuSeconds() - cpu0;
            usbaspDisconnect();

            const std::string state = std::string(dir) + "/chip.state";
            lorvane::emu::saveState(state, c.chip, fresh);
            const int period = static_cast<int>(1e6 / sck + 0.5);
            const double avrdude = AvrdudeSeconds(
                c.chip, state,
                "-c usbasp -p " + std::string(c.part) + " -B " + std::to_string(period) +
                    (erase ? " -e" : " -D") + " -U flash:w:" + hex + ":i");
            const Bytes b = Count(frame->FlashBuf, frame->FlashDataLen, c.pageSize);
            // Each byte goes out once (load) and comes back once (read), 4 ISP
            // bytes each, plus a write-page instruction and its wait per page.
            const double floor =
                (b.total * 8.0 + b.pages * 4.0) * 8.0 / sck + b.pages * c.pageWriteMs / 1e3;
            std::printf(
                "%-30s %8.1f | %10.3f %10.3f %6.2f | %9.3f %6.2f | %8.3f %5.1f%% | %7.3f %7.3f\n",
                c.what, sck / 1e3, lorvane, avrdude, avrdude > 0 ? lorvane / avrdude : 0.0, floor,
                lorvane / floor, cpu, 100.0 * cpu / lorvane, written, lorvane - written);
        }
    }

    std::printf("\nlargest gap between two 100 ms timer ticks during the writes: %.1f ms\n",
                largestGap);

    // Resident memory: the largest chip with a full image against ATmega8
    // with nothing loaded (measured first, above).
    const long rssLarge = RssKiB();
    std::printf(
        "\nresident memory: ATmega8 empty %ld KiB, ATmega2560 + 256 KB image %ld KiB, +%.2f MB\n",
        rssSmall, rssLarge, (rssLarge - rssSmall) / 1024.0);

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
