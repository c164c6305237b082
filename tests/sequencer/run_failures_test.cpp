// Which failed steps end a run, and the record of those the run goes on
// past, which its end names.
#include <gtest/gtest.h>

#include <vector>

#include "sequencer/run_failures.h"
#include "sequencer/run_steps.h"

namespace lorvane {
namespace {

TEST(RunFailures, NamesEachFailedStepOnceInTheOrderOfTheRun) {
    RunFailures failures;
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(failures.steps().empty());
    failures.add(StepWork::WriteLock);
    failures.add(StepWork::WriteFuses);
    failures.add(StepWork::WriteLock);
    EXPECT_FALSE(failures.empty());
    EXPECT_EQ(failures.steps(), (std::vector<StepWork>{StepWork::WriteFuses, StepWork::WriteLock}));
    failures.clear();
    EXPECT_TRUE(failures.empty());
    failures.add(StepWork::WriteLock);
    EXPECT_EQ(failures.steps(), std::vector<StepWork>{StepWork::WriteLock});
}

TEST(RunFailures, StepsOutsideARunAreNotRecorded) {
    RunFailures failures;
    failures.add(StepWork::ShowRead);
    failures.add(StepWork::None);
    EXPECT_TRUE(failures.empty());
}

// The steps after the erase write into the programming mode the steps
// before them left: a failed signature check or erase ends the run, as a
// failed transfer does. The fuse and lock steps connect on their own.
TEST(RunFailures, OnlyTheFuseAndLockStepsLetTheRunGoOn) {
    for (uint8_t state = kRunFirstState; state < kReadFlashState; ++state) {
        const StepWork work = runStep(state).work;
        const bool goesOn = work == StepWork::WriteFuses || work == StepWork::WriteLock;
        EXPECT_EQ(failureEndsRun(work), !goesOn) << int(state);
    }
    EXPECT_TRUE(failureEndsRun(StepWork::Signature));
    EXPECT_TRUE(failureEndsRun(StepWork::Erase));
    EXPECT_TRUE(failureEndsRun(StepWork::FinishWrite));
}

}  // namespace
}  // namespace lorvane
