// SPDX-License-Identifier: GPL-3.0-or-later
// The common start of every transfer: refuse it while another one (or a
// one-shot operation) has the programmer, take the programmer, create the
// worker and hand the programmer over to it.
#pragma once

#include <wx/thread.h>

#include <memory>

#include "memory/transfer_monitor.h"
#include "usbasp/link_claim.h"

class USBASPFrm;

namespace lorvane {

class TransferStart {
public:
    // Shows a status text when the programmer is in use.
    TransferStart(USBASPFrm& frame, int memory, TransferKind kind);
    ~TransferStart();
    TransferStart(const TransferStart&) = delete;
    TransferStart& operator=(const TransferStart&) = delete;

    bool claimed() const { return begun_ && static_cast<bool>(claim_); }

    // Creates the thread; on failure shows "Can't create thread!", deletes it
    // and gives everything back.
    bool created(wxThread* thread);

    // Hands the programmer to the worker and runs it.
    template <class Thread>
    bool run(Thread* thread) {
        thread->Monitor = monitor_;
        thread->ClaimToken = claim_.handOver();
        return launch(thread, thread->ClaimToken);
    }

private:
    bool launch(wxThread* thread, uint64_t token);

    std::shared_ptr<TransferMonitor> monitor_;
    UsbaspClaim claim_;
    bool begun_ = false;
    bool launched_ = false;
};

// Status text of a refused operation while the programmer is in use.
void ShowProgrammerBusy(USBASPFrm& frame);

}  // namespace lorvane
