// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/frame_quit.h"

#include <wx/msgdlg.h>

#include <cstdio>

#include "frame/USBASPFrm.h"
#include "memory/quit_guard.h"
#include "memory/transfer_monitor.h"

namespace lorvane {

namespace {

wxString Question(ChipWork work) {
    switch (work) {
        case ChipWork::kWriting:
            return wxS("正在写入芯片，现在退出会使芯片内容不完整。仍要退出吗？");
        case ChipWork::kRunning:
            return wxS("正在编程芯片，现在退出会中止编程，芯片可能未完成编程。仍要退出吗？");
        case ChipWork::kReading:
        case ChipWork::kNone:
            break;
    }
    return wxS("正在读取芯片，现在退出会中止读取。仍要退出吗？");
}

TransferRecord RecordOf(const USBASPFrm& f) {
    return f.Transfer ? f.Transfer->record() : TransferRecord{};
}

}  // namespace

bool StopChipWorkForClose(USBASPFrm& f, bool canVeto) {
    const bool runGoing = f.ProgStatus != 0;
    ChipWork work = chipWorkUnderway(runGoing, RecordOf(f));
    if (work == ChipWork::kNone) return true;
    // The run stays at its step while the question is up (its ticks neither
    // repeat nor advance it); a transfer goes on and shows its progress.
    const bool wasStepRunning = f.Sequencer.stepRunning;
    f.Sequencer.stepRunning = true;
    if (canVeto) {
        const int answer = wxMessageBox(Question(work), wxS("退出"),
                                        wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, &f);
        if (answer != wxYES) {
            f.Sequencer.stepRunning = wasStepRunning;
            return false;
        }
        // The transfer may have ended while the question was up.
        if (work != ChipWork::kRunning) work = chipWorkUnderway(runGoing, RecordOf(f));
    }
    // Nothing of the run goes on: no tick starts a step once the worker is gone.
    if (f.WxTimer_sys != nullptr) f.WxTimer_sys->Stop();
    if (f.Transfer) f.Transfer->stopAndWait();

    const QuitNotice notice = noticeAfterStop(work, runGoing, RecordOf(f));
    if (notice == QuitNotice::kNone) return true;
    const wxString text = notice == QuitNotice::kWriteCut
                              ? wxS("写入已中止，芯片内容不完整，请重新写入。")
                              : wxS("编程操作已中止，芯片可能未完成编程，请重新编程。");
    if (f.WxStatusBar1 != nullptr) f.WxStatusBar1->SetStatusText(text, 0);
    if (canVeto) {
        wxMessageBox(text, wxS("提示"), wxOK | wxICON_WARNING, &f);
    } else {
        // No box while the session ends: the one place left to say it.
        std::fputs(notice == QuitNotice::kWriteCut
                       ? "lorvane: closed during a write: the chip is incomplete\n"
                       : "lorvane: closed during a run: the chip may be incomplete\n",
                   stderr);
    }
    return true;
}

}  // namespace lorvane
