// SPDX-License-Identifier: GPL-3.0-or-later
// The programming run and the read-backs as a table of steps: what each
// state does, which option enables it, and where the run goes next. The
// timer tick of the window carries the steps out; this table decides the
// order.
#pragma once

#include <cstdint>

namespace lorvane {

// The check box that enables a step; Always: the step always runs.
enum class RunOption : uint8_t {
    Always,
    ReadId,
    Erase,
    Blank,
    FlashBurn,
    EepromBurn,
    VerifyFlash,
    VerifyEeprom,
    Fuses,
    Lock,
};

enum class StepWork : uint8_t {
    Idle,       // state 0: the reload watch
    Signature,  // read the signature, ask on a mismatch
    Erase,
    StartBlank,  // start a blank-check read
    JudgeBlank,  // wait, then judge the buffer
    StartWrite,
    FinishWrite,  // wait, then report the write done
    StartVerify,
    JudgeVerify,
    WriteFuses,
    WriteLock,
    Complete,  // tones, disconnect, completion message
    StartRead,
    ShowRead,  // wait, then show the buffer
    None,      // any other state: nothing
};

struct RunStep {
    StepWork work = StepWork::None;
    int memory = 0;  // 0 flash, 1 EEPROM, for the memory steps
    RunOption option = RunOption::Always;
    uint8_t next = 0;     // after the step's work
    uint8_t skipped = 0;  // when its option is off
};

constexpr uint8_t kIdleState = 0;
constexpr uint8_t kRunFirstState = 1;
constexpr uint8_t kReadFlashState = 18;
constexpr uint8_t kReadEepromState = 20;

RunStep runStep(uint8_t state);

// Steps that wait, tick after tick, for the transfer the step before started.
bool waitsForTransfer(StepWork work);
// Steps that start a transfer.
bool startsTransfer(StepWork work);

// Whether a step that did not succeed ends the run. A failed signature check
// or erase leaves the chip out of programming mode (the erase has
// disconnected), and the write steps rely on the programming mode the steps
// before them left: nothing may be sent after it. A failed transfer ends the
// run too. The fuse and lock steps open a session of their own, and the
// run's end disconnects anyway: the run goes on past them.
bool failureEndsRun(StepWork work);

// How a step's tick ended.
enum class StepResult {
    Skipped,  // option off
    Done,     // work done, go on
    Waiting,  // the transfer is still running: same state next tick
    EndRun,   // the run ends here (not blank, verify difference, No, failure)
};

// The state after a tick of `state` that ended with `result`.
uint8_t nextState(uint8_t state, StepResult result);

}  // namespace lorvane
