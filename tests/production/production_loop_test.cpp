// The board-after-board loop as a state machine: when it probes, when a
// board starts, what removal and stopping do, and what it counts.
#include <gtest/gtest.h>

#include "production/production_loop.h"

using lorvane::LoopAction;
using lorvane::LoopPhase;
using lorvane::ProbeFind;
using lorvane::ProductionLoop;

namespace {

// Runs next() at `now` and, when it asks for a probe, reports `find`.
LoopAction Step(ProductionLoop& loop, int64_t now, ProbeFind find) {
    const LoopAction action = loop.next(now);
    if (action == LoopAction::Probe) loop.probed(now, find);
    return action;
}

TEST(ProductionLoop, ProbesNoMoreOftenThanTheIntervalAndNeverWhileABoardRuns) {
    ProductionLoop loop;
    EXPECT_EQ(loop.next(0), LoopAction::None);  // not started
    loop.start(1000);
    EXPECT_EQ(Step(loop, 1000, ProbeFind::NoChip), LoopAction::Probe);
    for (int64_t t : {1001, 1100, 1299}) EXPECT_EQ(loop.next(t), LoopAction::None) << t;
    EXPECT_EQ(Step(loop, 1300, ProbeFind::Unsteady), LoopAction::Probe);
    EXPECT_EQ(loop.phase(), LoopPhase::WaitChip);
    EXPECT_EQ(Step(loop, 1600, ProbeFind::JobChip), LoopAction::Probe);
    EXPECT_EQ(loop.phase(), LoopPhase::Running);
    EXPECT_EQ(loop.next(1600), LoopAction::StartBoard);
    // Once: the run is under way, and nothing probes it.
    for (int64_t t : {1601, 5000, 90000}) EXPECT_EQ(loop.next(t), LoopAction::None) << t;
    loop.boardDone(90000, true);
    EXPECT_EQ(loop.phase(), LoopPhase::WaitRemoval);
    // The run's last session counts as a programming-mode entry too.
    EXPECT_EQ(loop.next(90299), LoopAction::None);
    EXPECT_EQ(loop.next(90300), LoopAction::Probe);
}

TEST(ProductionLoop, ABoardIsDoneOnlyWhenItIsGoneAndOnlyThenTheNextStarts) {
    ProductionLoop loop;
    loop.start(0);
    Step(loop, 0, ProbeFind::JobChip);
    ASSERT_EQ(loop.next(0), LoopAction::StartBoard);
    loop.boardDone(10, false);
    // Still on the cable (or half off): no new board, however it answers.
    int64_t now = 10;
    for (ProbeFind find :
         {ProbeFind::JobChip, ProbeFind::Unsteady, ProbeFind::WrongChip, ProbeFind::NoProgrammer}) {
        now += 300;
        EXPECT_EQ(Step(loop, now, find), LoopAction::Probe);
        EXPECT_EQ(loop.phase(), LoopPhase::WaitRemoval);
    }
    Step(loop, 5000, ProbeFind::NoChip);
    EXPECT_EQ(loop.phase(), LoopPhase::WaitChip);
    Step(loop, 5300, ProbeFind::JobChip);
    EXPECT_EQ(loop.next(5300), LoopAction::StartBoard);
    loop.boardDone(6000, true);
    EXPECT_EQ(loop.counters().good, 1);
    EXPECT_EQ(loop.counters().bad, 1);
    EXPECT_EQ(loop.counters().total(), 2);
}

TEST(ProductionLoop, AWrongChipIsCountedBadAndWaitedOffWithoutARun) {
    ProductionLoop loop;
    loop.start(0);
    Step(loop, 0, ProbeFind::WrongChip);
    EXPECT_EQ(loop.phase(), LoopPhase::WaitRemoval);
    EXPECT_TRUE(loop.wrongChipOnCable());
    EXPECT_EQ(loop.counters().wrongChips, 1);
    EXPECT_EQ(loop.counters().bad, 1);
    // Probed again while it sits there: counted once.
    Step(loop, 300, ProbeFind::WrongChip);
    EXPECT_EQ(loop.counters().wrongChips, 1);
    EXPECT_NE(loop.next(600), LoopAction::StartBoard);
    Step(loop, 900, ProbeFind::NoChip);
    EXPECT_FALSE(loop.wrongChipOnCable());
    EXPECT_EQ(loop.phase(), LoopPhase::WaitChip);
}

TEST(ProductionLoop, StopIsAtOnceWhileWaitingAndAfterTheBoardWhileOneRuns) {
    struct Case {
        const char* name;
        bool boardRunning;
    };
    for (const Case& c : {Case{"waiting", false}, Case{"running", true}}) {
        SCOPED_TRACE(c.name);
        ProductionLoop loop;
        loop.start(0);
        if (c.boardRunning) {
            Step(loop, 0, ProbeFind::JobChip);
            ASSERT_EQ(loop.next(0), LoopAction::StartBoard);
        }
        loop.requestStop();
        EXPECT_TRUE(loop.stopRequested());
        if (c.boardRunning) {
            EXPECT_EQ(loop.phase(), LoopPhase::Running);
            loop.boardDone(100, true);
            EXPECT_EQ(loop.counters().good, 1);
        }
        EXPECT_EQ(loop.phase(), LoopPhase::Stopped);
        EXPECT_EQ(loop.next(10000), LoopAction::None);
    }
    // A new start counts from nothing.
    ProductionLoop loop;
    loop.start(0);
    Step(loop, 0, ProbeFind::WrongChip);
    loop.abort();
    loop.start(1000);
    EXPECT_EQ(loop.counters().total(), 0);
    EXPECT_FALSE(loop.stopRequested());
    EXPECT_EQ(loop.next(1000), LoopAction::Probe);
}

}  // namespace
