// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/frame_transfer_start.h"

#include "frame/USBASPFrm.h"

namespace lorvane {

// Starts a transfer in stages, monitor first, then programmer, thread and launch; leaving early at
// any stage gives back what the earlier ones took.
void ShowProgrammerBusy(USBASPFrm& frame) {
    frame.WxStatusBar1->SetStatusText(wxS("正在操作芯片，完成后才能进行此操作"), 0);
}

TransferStart::TransferStart(USBASPFrm& frame, int memory, TransferKind kind)
    : monitor_(frame.Transfer), claim_(UsbaspClaim::none()) {
    if (monitor_ && monitor_->begin(memory, kind)) {
        begun_ = true;
        claim_ = UsbaspClaim();
    }
    if (!claimed()) ShowProgrammerBusy(frame);
}

TransferStart::~TransferStart() {
    // After a launch the worker ends the run itself, so abandoning it here too would end it twice.
    if (begun_ && !launched_) monitor_->abandon();
}

bool TransferStart::created(wxThread* thread) {
    if (thread->Create() == wxTHREAD_NO_ERROR) return true;
    delete thread;
    wxMessageBox(wxS("Can't create thread!"), wxS("Message"), wxOK | wxCENTRE);
    return false;
}

bool TransferStart::launch(wxThread* thread, uint64_t token) {
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        // The claim has already become a token, which a thread that never runs cannot adopt.
        usbaspCancelHandOver(token);
        delete thread;
        return false;
    }
    launched_ = true;
    return true;
}

}  // namespace lorvane
