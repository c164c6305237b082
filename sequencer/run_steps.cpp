// SPDX-License-Identifier: GPL-3.0-or-later
#include "sequencer/run_steps.h"

namespace lorvane {

RunStep runStep(uint8_t state) {
    using W = StepWork;
    using O = RunOption;
    switch (state) {
        case 0:
            return {W::Idle, 0, O::Always, 0, 0};
        case 1:
            return {W::Signature, 0, O::ReadId, 2, 2};
        case 2:
            return {W::Erase, 0, O::Erase, 3, 3};
        case 3:
            return {W::StartBlank, 0, O::Blank, 4, 7};
        case 4:
            return {W::JudgeBlank, 0, O::Always, 5, 5};
        // The EEPROM blank check always follows the flash one.
        case 5:
            return {W::StartBlank, 1, O::Always, 6, 6};
        case 6:
            return {W::JudgeBlank, 1, O::Always, 7, 7};
        case 7:
            return {W::StartWrite, 0, O::FlashBurn, 8, 9};
        case 8:
            return {W::FinishWrite, 0, O::Always, 9, 9};
        case 9:
            return {W::StartWrite, 1, O::EepromBurn, 10, 11};
        case 10:
            return {W::FinishWrite, 1, O::Always, 11, 11};
        case 11:
            return {W::StartVerify, 0, O::VerifyFlash, 12, 13};
        case 12:
            return {W::JudgeVerify, 0, O::Always, 13, 13};
        case 13:
            return {W::StartVerify, 1, O::VerifyEeprom, 14, 15};
        case 14:
            return {W::JudgeVerify, 1, O::Always, 15, 15};
        case 15:
            return {W::WriteFuses, 0, O::Fuses, 16, 16};
        case 16:
            return {W::WriteLock, 0, O::Lock, 17, 17};
        case 17:
            return {W::Complete, 0, O::Always, 0, 0};
        case 18:
            return {W::StartRead, 0, O::Always, 19, 19};
        case 19:
            return {W::ShowRead, 0, O::Always, 0, 0};
        case 20:
            return {W::StartRead, 1, O::Always, 21, 21};
        case 21:
            return {W::ShowRead, 1, O::Always, 0, 0};
        default:
            return {W::None, 0, O::Always, state, state};
    }
}

bool waitsForTransfer(StepWork work) {
    return work == StepWork::JudgeBlank || work == StepWork::FinishWrite ||
           work == StepWork::JudgeVerify || work == StepWork::ShowRead;
}

bool startsTransfer(StepWork work) {
    return work == StepWork::StartBlank || work == StepWork::StartWrite ||
           work == StepWork::StartVerify || work == StepWork::StartRead;
}

bool failureEndsRun(StepWork work) {
    return work != StepWork::WriteFuses && work != StepWork::WriteLock;
}

uint8_t nextState(uint8_t state, StepResult result) {
    const RunStep step = runStep(state);
    switch (result) {
        case StepResult::Skipped:
            return step.skipped;
        case StepResult::Done:
            return step.next;
        case StepResult::Waiting:
            return state;
        case StepResult::EndRun:
            return kIdleState;
    }
    return state;
}

}  // namespace lorvane
