// The order of a programming run and of the read-backs, driven through the
// step table as the timer tick drives it.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "sequencer/run_steps.h"

namespace lorvane {
namespace {

// Follows the table from `start` with the given options ticked, every
// transfer complete and every judgement passing, until state 0.
std::vector<int> Walk(uint8_t start, const std::set<RunOption>& ticked) {
    std::vector<int> states;
    uint8_t state = start;
    for (int guard = 0; guard < 40; ++guard) {
        states.push_back(state);
        if (state == kIdleState) break;
        const RunStep step = runStep(state);
        const bool on = step.option == RunOption::Always || ticked.count(step.option) > 0;
        state = nextState(state, on ? StepResult::Done : StepResult::Skipped);
    }
    return states;
}

TEST(RunSteps, TheOrderOfARunFollowsTheTickedOptions) {
    struct Case {
        std::set<RunOption> ticked;
        std::vector<int> states;
    } cases[] = {
        {{}, {1, 2, 3, 7, 9, 11, 13, 15, 16, 17, 0}},
        {{RunOption::ReadId, RunOption::Erase, RunOption::Blank, RunOption::FlashBurn,
          RunOption::EepromBurn, RunOption::VerifyFlash, RunOption::VerifyEeprom, RunOption::Fuses,
          RunOption::Lock},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0}},
        {{RunOption::FlashBurn, RunOption::VerifyFlash},
         {1, 2, 3, 7, 8, 9, 11, 12, 13, 15, 16, 17, 0}},
        // The EEPROM blank check has no option of its own.
        {{RunOption::Blank}, {1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 15, 16, 17, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Walk(kRunFirstState, c.ticked), c.states);
}

TEST(RunSteps, ReadBacksTakeTwoStepsWhateverIsTicked) {
    EXPECT_EQ(Walk(kReadFlashState, {}), (std::vector<int>{18, 19, 0}));
    EXPECT_EQ(Walk(kReadEepromState, {RunOption::Erase}), (std::vector<int>{20, 21, 0}));
    EXPECT_EQ(runStep(19).memory, 0);
    EXPECT_EQ(runStep(21).memory, 1);
}

TEST(RunSteps, TransferStepsAreFollowedByTheirWaitStepOnTheSameMemory) {
    for (uint8_t s = 1; s <= 21; ++s) {
        const RunStep step = runStep(s);
        if (!startsTransfer(step.work)) continue;
        const RunStep wait = runStep(step.next);
        EXPECT_TRUE(waitsForTransfer(wait.work)) << int(s);
        EXPECT_EQ(wait.memory, step.memory) << int(s);
    }
}

TEST(RunSteps, WaitingKeepsTheStateAndEndingGoesIdle) {
    EXPECT_EQ(nextState(8, StepResult::Waiting), 8);
    EXPECT_EQ(nextState(12, StepResult::EndRun), 0);
    EXPECT_EQ(nextState(4, StepResult::EndRun), 0);
}

TEST(RunSteps, AnyOtherStateDoesNothing) {
    for (int s : {22, 100, 255}) {
        EXPECT_EQ(runStep(static_cast<uint8_t>(s)).work, StepWork::None);
        EXPECT_EQ(nextState(static_cast<uint8_t>(s), StepResult::Done), s);
    }
}

}  // namespace
}  // namespace lorvane
