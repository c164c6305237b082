// Boards per minute of the production loop on the virtual USBasp against
// one plain run (编程) of the same job, side by side in one process: the
// loop's own time per board (the probes for the board and for its removal,
// the fuse and lock read-back, the log line, the signal) is the difference.
//
//   LD_PRELOAD=libumockdev-preload.so.0 xvfb-run -a bench-production-loop [BOARDS] [RUNS]
//   [HANDLING_MS]
//
// The job: ATmega328P, erase, write and verify 32 512 bytes of flash, the
// fuses, and a u16le serial number in flash after the file. Every board is
// a factory-fresh chip (1 MHz). The harness takes a board off as soon as
// its log line is counted and puts the next on as soon as the loop waits
// for a chip again: an operator who is never slower than the loop. With
// HANDLING_MS the next board goes on no sooner than that after the signal,
// as an operator's hands take time: the loop's probes then fall inside it.
#include <wx/modalhook.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "emulator/testbed.h"
#include "frame/USBASPFrm.h"
#include "production/frame_production.h"
#include "production/production_page.h"
#include "production/sha256.h"
#include "sequencer/frame_sequencer.h"
#include "sequencer/run_steps.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Every box is counted and closed: a run that shows one is not a clean run.
class CountBoxes : public wxModalDialogHook {
public:
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override {
        ++shown;
        wxString text = dialog->GetTitle();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            text += wxS(": ") + box->GetMessage();
        std::fprintf(stderr, "box %s\n", static_cast<const char*>(text.utf8_str()));
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Time spent inside the GUI loop's handlers (a Yield that took longer than
// 2 ms: a timer tick that probed or ran a step), summed by the caller.
double g_busyMs = 0;

// Serves the GUI loop (the window's 100 ms timer drives runs and the loop)
// until `done`; false after `timeoutMs`.
bool PumpUntil(const std::function<bool()>& done, double timeoutMs) {
    const auto start = Clock::now();
    while (!done()) {
        const auto before = Clock::now();
        wxTheApp->Yield(true);
        const double took = Ms(before, Clock::now());
        if (took > 2) g_busyMs += took;
        wxMilliSleep(1);
        if (Ms(start, Clock::now()) > timeoutMs) return false;
    }
    return true;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int boards = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    const int plainRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    // The operator's own time from a board's signal to the next board on
    // the cable (taking one off, putting one on); 0: no time at all.
    const double handlingMs = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;
    char settingsHome[] = "/tmp/lorvane-settings-XXXXXX";
    if (mkdtemp(settingsHome) != nullptr) setenv("XDG_CONFIG_HOME", settingsHome, 1);
    char dir[] = "/tmp/lorvane-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const fs::path folder(dir);
    fs::copy_file(LORVANE_SHIPPED_DEVICE_XML, folder / "device.xml");
    fs::current_path(folder);

    // The file leaves the last 256 bytes of the flash to the serial.
    constexpr size_t kFileBytes = 0x8000 - 0x100;
    std::vector<uint8_t> file(kFileBytes);
    {
        std::mt19937 random(7);
        for (uint8_t& b : file) b = static_cast<uint8_t>(random() & 0xFF);
        std::ofstream out(folder / "main.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
    }
    // Whether the board on the cable holds the file.
    const auto holdsFile = [&](lorvane::emu::TestBed& bed) {
        const std::vector<uint8_t> flash = bed.flash();
        return std::equal(file.begin(), file.end(), flash.begin());
    };
    const std::string job = (folder / "job.ini").string();
    {
        std::ofstream out(job);
        out << "[Job]\nDevice=ATmega328P\nFlash=main.bin\nFlashSHA256="
            << lorvane::sha256OfFile((folder / "main.bin").string()).hex
            << "\nSteps=Erase,WriteFlash,VerifyFlash,WriteFuses\nFuses=62 D9 FF\n"
               "[Serial]\nMemory=FLASH\nAddress=0x7F00\nFormat=u16le\nNext=1\n"
               "[Log]\nFile=log.csv\n";
    }

    lorvane::emu::TestBed bed("ATmega328P");
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start wxWidgets (no display?)\n");
        return 2;
    }
    CountBoxes boxes;
    boxes.Register();
    auto* frame = new USBASPFrm(nullptr);
    frame->Show();
    if (!lorvane::OpenJob(*frame, wxString::FromUTF8(job.c_str()))) {
        std::fprintf(stderr, "the job did not open\n");
        return 3;
    }
    lorvane::ProductionPage& page = *frame->Production;
    const auto idle = [&] { return frame->ProgStatus == lorvane::kIdleState; };

    // Plain runs: a fresh board, 编程, until the sequence is idle again.
    std::vector<double> plain;
    auto plainRun = [&]() -> bool {
        if (bed.boardPresent()) bed.removeBoard();
        bed.insertBoard("ATmega328P");
        const auto t0 = Clock::now();
        lorvane::StartSequence(*frame, lorvane::kRunFirstState);
        if (!PumpUntil(idle, 120000)) return false;
        plain.push_back(Ms(t0, Clock::now()));
        return holdsFile(bed);
    };
    for (int i = 0; i < plainRuns; ++i)
        if (!plainRun()) return 4;
    // Each plain run ends in its notice "编程操作完成！", closed at once.
    const int boxesBeforeLoop = boxes.shown;

    // The loop: no board when it starts; each board fresh.
    bed.removeBoard();
    if (!lorvane::StartProduction(*frame)) {
        std::fprintf(stderr, "the loop did not start\n");
        return 5;
    }
    struct BoardTimes {
        Clock::time_point inserted, running, counted, waiting;
        double findBusyMs = 0, removalBusyMs = 0;
    };
    std::vector<BoardTimes> times;
    const auto phase = [&] { return page.loop.phase(); };
    int serialErrors = 0;
    for (int b = 0; b < boards; ++b) {
        BoardTimes t;
        if (!PumpUntil([&] { return phase() == lorvane::LoopPhase::WaitChip; }, 30000)) return 6;
        t.waiting = Clock::now();  // the previous board's removal seen
        if (!times.empty()) {
            const auto due = times.back().counted +
                             std::chrono::microseconds(static_cast<int64_t>(handlingMs * 1000));
            if (!PumpUntil([&] { return Clock::now() >= due; }, 30000)) return 6;
        }
        if (!times.empty()) times.back().removalBusyMs = g_busyMs;
        bed.insertBoard("ATmega328P");
        t.inserted = Clock::now();
        const int before = page.loop.counters().total();
        g_busyMs = 0;
        if (!PumpUntil([&] { return phase() == lorvane::LoopPhase::Running; }, 30000)) return 7;
        t.running = Clock::now();
        t.findBusyMs = g_busyMs;
        if (!PumpUntil([&] { return page.loop.counters().total() > before; }, 120000)) return 8;
        t.counted = Clock::now();
        const std::vector<uint8_t> flash = bed.flash();
        if ((flash[0x7F00] | (flash[0x7F01] << 8)) != b + 1 || !holdsFile(bed)) ++serialErrors;
        bed.removeBoard();
        g_busyMs = 0;
        times.push_back(t);
    }
    if (!PumpUntil([&] { return phase() == lorvane::LoopPhase::WaitChip; }, 30000)) return 9;
    times.back().removalBusyMs = g_busyMs;
    const auto end = Clock::now();
    const int loopBoxes = boxes.shown - boxesBeforeLoop;
    lorvane::StopProduction(*frame);
    for (int i = 0; i < plainRuns; ++i)
        if (!plainRun()) return 10;

    // Board k's cycle: from the moment the loop waited for it to the moment
    // it waits for board k+1, i.e. the operator's whole wait per board.
    std::vector<double> cycle, findMs, runMs, removalMs, findBusy, removalBusy;
    for (size_t k = 0; k < times.size(); ++k) {
        const auto next = k + 1 < times.size() ? times[k + 1].waiting : end;
        cycle.push_back(Ms(times[k].waiting, next));
        findMs.push_back(Ms(times[k].inserted, times[k].running));
        runMs.push_back(Ms(times[k].running, times[k].counted));
        removalMs.push_back(Ms(times[k].counted, next));
        findBusy.push_back(times[k].findBusyMs);
        removalBusy.push_back(times[k].removalBusyMs);
    }
    const double plainMs = Median(plain), cycleMs = Median(cycle);
    std::printf("production loop, ATmega328P: erase, write + verify %zu bytes, fuses, serial\n",
                kFileBytes);
    std::printf("plain run (编程), median of %zu: %8.1f ms\n", plain.size(), plainMs);
    std::printf("loop, median board cycle of %d: %8.1f ms (mean %.1f) -> %.1f boards/min\n", boards,
                cycleMs, Mean(cycle), 60000.0 / cycleMs);
    std::printf("  board on -> run starts:         median %7.1f ms (in probes %.1f)\n",
                Median(findMs), Median(findBusy));
    std::printf("  run + read-back + log + signal: median %7.1f ms\n", Median(runMs));
    std::printf("  board off -> loop waits again:  median %7.1f ms (in probes %.1f)\n",
                Median(removalMs), Median(removalBusy));
    std::printf("added per board beyond the plain run: %.1f ms (goal < 500)\n", cycleMs - plainMs);
    // Signal to signal, less the operator's own handling time.
    std::vector<double> period;
    for (size_t k = 1; k < times.size(); ++k)
        period.push_back(Ms(times[k - 1].counted, times[k].counted));
    std::printf(
        "operator handling %.0f ms: board to board median %.1f ms -> %.1f boards/min,\n"
        "  added by the loop beyond the plain run and the handling: %.1f ms\n",
        handlingMs, Median(period), 60000.0 / Median(period),
        Median(period) - plainMs - handlingMs);
    const lorvane::LoopCounters counted = page.loop.counters();
    std::printf(
        "good %d, bad %d, boards not holding the file and their number %d, boxes in "
        "the loop %d\n",
        counted.good, counted.bad, serialErrors, loopBoxes);
    delete frame;
    wxEntryCleanup();
    fs::remove_all(folder);
    return counted.bad == 0 && serialErrors == 0 && loopBoxes == 0 ? 0 : 11;
}
