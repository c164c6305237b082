// What a closing window is doing to the chip, and what a stop left there.
#include "memory/quit_guard.h"

#include <gtest/gtest.h>

namespace {

using lorvane::ChipWork;
using lorvane::QuitNotice;
using lorvane::TransferEnd;
using lorvane::TransferKind;
using lorvane::TransferRecord;

TransferRecord Running(TransferKind kind) {
    TransferRecord r;
    r.id = 1;
    r.running = true;
    r.kind = kind;
    return r;
}

TransferRecord Ended(TransferKind kind, TransferEnd end) {
    TransferRecord r;
    r.id = 1;
    r.finished = true;
    r.failed = end != TransferEnd::Complete;
    r.end = end;
    r.kind = kind;
    return r;
}

TEST(QuitGuard, TheWorkUnderwayDecidesTheQuestion) {
    const struct {
        const char* what;
        bool run;
        TransferRecord transfer;
        ChipWork work;
    } cases[] = {
        {"idle", false, TransferRecord{}, ChipWork::kNone},
        {"a finished write", false, Ended(TransferKind::Write, TransferEnd::Complete),
         ChipWork::kNone},
        {"a write", false, Running(TransferKind::Write), ChipWork::kWriting},
        {"a read-back", false, Running(TransferKind::Read), ChipWork::kReading},
        {"a run between steps", true, TransferRecord{}, ChipWork::kRunning},
        {"a run in its write", true, Running(TransferKind::Write), ChipWork::kWriting},
        {"a run in its verify", true, Running(TransferKind::Read), ChipWork::kRunning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lorvane::chipWorkUnderway(c.run, c.transfer), c.work);
    }
}

TEST(QuitGuard, OnlyWhatTheStopCutShortIsCalledIncomplete) {
    const struct {
        const char* what;
        ChipWork stopped;
        bool run;
        TransferRecord after;
        QuitNotice notice;
    } cases[] = {
        {"a write stopped between blocks", ChipWork::kWriting, false,
         Ended(TransferKind::Write, TransferEnd::Stopped), QuitNotice::kWriteCut},
        {"a write whose last block went before the stop", ChipWork::kWriting, false,
         Ended(TransferKind::Write, TransferEnd::Complete), QuitNotice::kNone},
        {"a run's write stopped", ChipWork::kWriting, true,
         Ended(TransferKind::Write, TransferEnd::Stopped), QuitNotice::kWriteCut},
        {"a run whose write had ended", ChipWork::kWriting, true,
         Ended(TransferKind::Write, TransferEnd::Complete), QuitNotice::kRunCut},
        {"a run between steps", ChipWork::kRunning, true, TransferRecord{}, QuitNotice::kRunCut},
        {"a read-back stopped", ChipWork::kReading, false,
         Ended(TransferKind::Read, TransferEnd::Stopped), QuitNotice::kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lorvane::noticeAfterStop(c.stopped, c.run, c.after), c.notice);
    }
}

}  // namespace
