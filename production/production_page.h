// SPDX-License-Identifier: GPL-3.0-or-later
// The page "量产": the job, its serial numbers, the log, the programmer and
// the board-after-board loop, with what the loop keeps between ticks.
#pragma once

#include <wx/wx.h>

#include <wx/timer.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "production/job_file.h"
#include "production/production_loop.h"

namespace lorvane {

// One board of the loop, from its start to its log line.
struct BoardInProgress {
    bool active = false;
    std::time_t started = 0;
    int64_t startedMs = 0;
    std::string signature;  // as the probe read it, "1E950F"
    std::optional<uint64_t> serial;
    std::vector<uint8_t> serialBytes;
    // The images as the files gave them, put back after the board: the
    // serial goes into a copy only.
    std::vector<unsigned char> flash;
    std::vector<unsigned char> eeprom;
    int flashLength = 0;
    int eepromLength = 0;
    bool imagesPatched = false;
};

struct ProductionPage {
    wxPanel* page = nullptr;
    wxStaticText* jobPath = nullptr;
    wxButton* openJob = nullptr;
    wxButton* saveJob = nullptr;
    wxChoice* recentJobs = nullptr;

    wxCheckBox* serialOn = nullptr;
    wxChoice* serialMemory = nullptr;  // EEPROM, FLASH
    wxTextCtrl* serialAddress = nullptr;
    wxChoice* serialFormat = nullptr;  // in SerialFormat's order
    wxTextCtrl* serialWidth = nullptr;
    wxTextCtrl* serialPrefix = nullptr;
    wxTextCtrl* serialNext = nullptr;
    wxTextCtrl* serialStep = nullptr;

    wxTextCtrl* logFile = nullptr;
    wxButton* chooseLog = nullptr;

    wxChoice* programmer = nullptr;  // 0: the first found; then each found
    wxButton* findProgrammers = nullptr;
    std::vector<std::string> programmerSelectors;  // per entry after the first

    wxPanel* resultPanel = nullptr;
    wxStaticText* result = nullptr;
    wxStaticText* counters = nullptr;
    wxButton* start = nullptr;
    wxButton* stop = nullptr;

    // The job file the page was opened from or last saved to; empty: none.
    std::string jobFile;
    // The job as opened or saved; the loop runs this one.
    std::optional<Job> job;

    ProductionLoop loop;
    BoardInProgress board;
    // The programmer the last probe opened: its serial, else its port path.
    std::string programmerName;
    bool ticking = false;  // a tick's work is under way
    // Ticks the loop between boards finer than the window's 100 ms timer, so
    // that a board put on or taken off is seen when its probe is due.
    std::unique_ptr<wxTimer> pace;
};

}  // namespace lorvane
