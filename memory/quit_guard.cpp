// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/quit_guard.h"

namespace lorvane {

ChipWork chipWorkUnderway(bool runGoing, const TransferRecord& transfer) {
    if (transfer.running && transfer.kind == TransferKind::Write) return ChipWork::kWriting;
    if (runGoing) return ChipWork::kRunning;
    if (transfer.running) return ChipWork::kReading;
    return ChipWork::kNone;
}

QuitNotice noticeAfterStop(ChipWork stopped, bool runGoing, const TransferRecord& after) {
    if (stopped == ChipWork::kWriting && after.finished && after.failed)
        return QuitNotice::kWriteCut;
    if (runGoing) return QuitNotice::kRunCut;
    return QuitNotice::kNone;
}

}  // namespace lorvane
