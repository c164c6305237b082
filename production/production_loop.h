// SPDX-License-Identifier: GPL-3.0-or-later
// The board-after-board loop of a production job as a state machine: it
// waits for a chip (probed at most every kProbeIntervalMs), runs the job on
// it, waits until it has been taken off, and counts good and bad boards. It
// decides what to do next; the window probes, runs and logs.
#pragma once

#include <cstdint>

namespace lorvane {

// A probe enters programming mode; a board on the cable is held in reset
// while it lasts, so it is done no more often than this.
constexpr int64_t kProbeIntervalMs = 300;

enum class LoopPhase {
    Stopped,
    WaitChip,     // probing until the job's chip answers
    Running,      // the job's steps run on the board
    WaitRemoval,  // probing until the board is gone
};

// What a probe found on the cable.
enum class ProbeFind {
    NoChip,        // nothing answered: no board, or not yet in contact
    Unsteady,      // it answered once only, or two reads differed
    JobChip,       // the signature read twice and both times the job's chip
    WrongChip,     // a steady signature of another chip
    NoProgrammer,  // the programmer itself could not be opened
};

enum class LoopAction {
    None,
    Probe,       // probe now and report it with probed()
    StartBoard,  // run the job on the board now; report its end with boardDone()
};

struct LoopCounters {
    int good = 0;
    int bad = 0;
    int wrongChips = 0;  // boards of another chip, left untouched; counted bad too
    int total() const { return good + bad; }
};

class ProductionLoop {
public:
    // Starts waiting for the first board; the counters start at 0.
    void start(int64_t nowMs);
    // A stop asked for: at once while waiting, after the board while one runs.
    void requestStop();
    // Stops at once (a log that cannot be written, a job that cannot go on).
    void abort();

    // What to do at `nowMs`. Probe only when the last probe is far enough
    // behind; StartBoard once after the chip was found.
    LoopAction next(int64_t nowMs);
    // The result of the probe next() asked for.
    void probed(int64_t nowMs, ProbeFind find);
    // The board's run ended, good or not (its log line is written).
    void boardDone(int64_t nowMs, bool good);

    LoopPhase phase() const { return phase_; }
    bool stopRequested() const { return stopRequested_; }
    const LoopCounters& counters() const { return counters_; }
    // The last probe found a chip other than the job's (shown until it goes).
    bool wrongChipOnCable() const { return wrongChip_; }

private:
    LoopPhase phase_ = LoopPhase::Stopped;
    bool stopRequested_ = false;
    bool startPending_ = false;
    bool wrongChip_ = false;
    bool probed_ = false;  // a probe has been made since start
    int64_t lastProbeMs_ = 0;
    LoopCounters counters_;
};

}  // namespace lorvane
