// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/production_loop.h"

namespace lorvane {

void ProductionLoop::start(int64_t /*nowMs*/) {
    phase_ = LoopPhase::WaitChip;
    stopRequested_ = false;
    startPending_ = false;
    wrongChip_ = false;
    probed_ = false;
    counters_ = LoopCounters{};
}

void ProductionLoop::requestStop() {
    if (phase_ == LoopPhase::Stopped) return;
    stopRequested_ = true;
    if (phase_ != LoopPhase::Running) abort();
}

void ProductionLoop::abort() {
    phase_ = LoopPhase::Stopped;
    startPending_ = false;
    wrongChip_ = false;
}

LoopAction ProductionLoop::next(int64_t nowMs) {
    switch (phase_) {
        case LoopPhase::Stopped:
            return LoopAction::None;
        case LoopPhase::Running:
            if (!startPending_) return LoopAction::None;
            startPending_ = false;
            return LoopAction::StartBoard;
        case LoopPhase::WaitChip:
        case LoopPhase::WaitRemoval:
            break;
    }
    // The run's own sessions count too: boardDone() restarts the interval,
    // and the board just written is still on the cable for a while anyway.
    if (probed_ && nowMs - lastProbeMs_ < kProbeIntervalMs) return LoopAction::None;
    return LoopAction::Probe;
}

void ProductionLoop::probed(int64_t nowMs, ProbeFind find) {
    probed_ = true;
    lastProbeMs_ = nowMs;
    if (phase_ == LoopPhase::WaitChip) {
        switch (find) {
            case ProbeFind::JobChip:
                phase_ = LoopPhase::Running;
                startPending_ = true;
                wrongChip_ = false;
                return;
            case ProbeFind::WrongChip:
                // Not touched: reported, logged as a bad board, and waited
                // for until it is taken off.
                ++counters_.wrongChips;
                ++counters_.bad;
                wrongChip_ = true;
                phase_ = LoopPhase::WaitRemoval;
                return;
            case ProbeFind::NoChip:
            case ProbeFind::Unsteady:
            case ProbeFind::NoProgrammer:
                return;
        }
    }
    if (phase_ == LoopPhase::WaitRemoval && find == ProbeFind::NoChip) {
        wrongChip_ = false;
        phase_ = stopRequested_ ? LoopPhase::Stopped : LoopPhase::WaitChip;
    }
}

void ProductionLoop::boardDone(int64_t nowMs, bool good) {
    if (phase_ != LoopPhase::Running) return;
    ++(good ? counters_.good : counters_.bad);
    probed_ = true;
    lastProbeMs_ = nowMs;
    phase_ = stopRequested_ ? LoopPhase::Stopped : LoopPhase::WaitRemoval;
}

}  // namespace lorvane
