// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/frame_production_view.h"

#include "frame/USBASPFrm.h"
#include "frame/file_name_text.h"
#include "frame/utf8_text.h"
#include "memory/transfer_monitor.h"
#include "production/frame_production.h"
#include "production/production_page.h"
#include "usbasp/link_claim.h"
#include "usbasp/programmer_choice.h"
#include "usbasp/usbasp.h"

namespace lorvane {
namespace {

// Draws the production page from the job loop and the settings, and turns choices in two of its
// lists into actions. The display functions read the loop's state and the remembered jobs and
// write them into the widgets of f.Production. Each list is paired with a vector by row number:
// the recent jobs row for row, the programmers shifted by one for the row that binds none. A list
// must therefore be refilled whenever its vector changes, or a choice would reach the wrong entry.
constexpr int kPaceMs = 20;

}  // namespace

void ShowProductionResult(USBASPFrm& f, const wxString& text, ResultTone tone) {
    ProductionPage& p = *f.Production;
    wxColour back = wxNullColour;
    wxColour fore = wxNullColour;
    switch (tone) {
        case ResultTone::Plain:
            break;
        case ResultTone::Good:
            back = wxColour(0x2E, 0x7D, 0x32);
            fore = *wxWHITE;
            break;
        case ResultTone::Bad:
            back = wxColour(0xC6, 0x28, 0x28);
            fore = *wxWHITE;
            break;
        case ResultTone::Warning:
            back = wxColour(0xF9, 0xA8, 0x25);
            fore = *wxBLACK;
            break;
    }
    // A null colour puts back the default one, so Plain also wipes the green, red or amber of the
    // result before it.
    p.resultPanel->SetBackgroundColour(back);
    p.result->SetForegroundColour(fore);
    p.result->SetLabel(text);
    // Setting the background does not repaint the panel by itself.
    p.resultPanel->Refresh();
}

void ShowProductionState(USBASPFrm& f) {
    ProductionPage& p = *f.Production;
    const LoopCounters& c = p.loop.counters();
    wxString counters =
        wxString::Format(wxS("良品：%d    不良：%d    合计：%d"), c.good, c.bad, c.total());
    if (c.wrongChips > 0) counters += wxString::Format(wxS("    型号不符：%d"), c.wrongChips);
    p.counters->SetLabel(counters);
    const bool active = p.loop.phase() != LoopPhase::Stopped;
    // Starting a running wxTimer restarts its interval, so a timer that already runs is left
    // alone; otherwise frequent calls here could keep putting off its next tick.
    if (p.pace && active && !p.pace->IsRunning()) p.pace->Start(kPaceMs);
    if (p.pace && !active) p.pace->Stop();
    p.start->Enable(!active);
    // Once a stop is requested the button goes grey, though the loop stays active until its phase
    // reaches Stopped.
    p.stop->Enable(active && !p.loop.stopRequested());
    for (wxWindow* w : std::initializer_list<wxWindow*>{
             p.openJob, p.saveJob, p.recentJobs, p.serialOn, p.serialMemory, p.serialAddress,
             p.serialFormat, p.serialWidth, p.serialPrefix, p.serialNext, p.serialStep, p.logFile,
             p.chooseLog, p.programmer, p.findProgrammers})
        w->Enable(!active);
    p.jobPath->SetLabel(p.jobFile.empty() ? wxString(wxS("（未打开任务）"))
                                          : FileNameFromBytes(p.jobFile));
    p.jobPath->SetToolTip(p.jobFile.empty() ? wxString() : FileNameFromBytes(p.jobFile));
}

void FillRecentJobs(USBASPFrm& f) {
    ProductionPage& p = *f.Production;
    p.recentJobs->Clear();
    // Rows are added in the order of recentJobs, which lets OpenRecentJob use the selected row as
    // an index.
    for (const std::string& path : f.Remembered.recentJobs)
        p.recentJobs->Append(FileNameFromBytes(path));
    p.recentJobs->SetSelection(wxNOT_FOUND);
}

void OpenRecentJob(USBASPFrm& f) {
    ProductionPage& p = *f.Production;
    const int k = p.recentJobs->GetSelection();
    if (k == wxNOT_FOUND || static_cast<size_t>(k) >= f.Remembered.recentJobs.size()) return;
    // The path is made into a string of its own first, so it does not depend on recentJobs staying
    // as it is during OpenJob.
    const wxString path = FileNameFromBytes(f.Remembered.recentJobs[static_cast<size_t>(k)]);
    OpenJob(f, path);
    FillRecentJobs(f);
}

void RememberRecentJob(USBASPFrm& f, const wxString& path) {
    rememberRecentJob(f.Remembered, FileNameBytes(path));
    FillRecentJobs(f);
}

void ListProgrammers(USBASPFrm& f) {
    ProductionPage& p = *f.Production;
    const std::vector<UsbPlace> found = usbaspListProgrammers();
    const std::string bound = usbaspBoundProgrammer();
    p.programmer->Clear();
    p.programmerSelectors.clear();
    p.programmer->Append(wxS("第一个找到的编程器"));
    int selected = 0;
    for (const UsbPlace& place : found) {
        // The serial where it names one programmer only, else the port path.
        std::string selector = place.serial;
        if (selector.empty() ||
            chooseProgrammer(found, selector).result != ProgrammerChoiceResult::Chosen)
            selector = place.path;
        wxString label = FromUtf8(place.path);
        label += place.serial.empty() ? wxString(wxS("（无序列号）"))
                                      : wxS("，序列号 ") + FromUtf8(place.serial);
        p.programmer->Append(label);
        p.programmerSelectors.push_back(selector);
        // Row 0 is the entry for no binding, so the size after the push is the row just added: the
        // second programmer makes the size 2 and sits in row 2.
        if (!bound.empty() && (bound == place.serial || bound == place.path))
            selected = static_cast<int>(p.programmerSelectors.size());
    }
    // A bound programmer that is not on the bus stays bound and is shown so.
    if (!bound.empty() && selected == 0) {
        p.programmer->Append(FromUtf8(bound) + wxS("（未找到）"));
        p.programmerSelectors.push_back(bound);
        selected = static_cast<int>(p.programmerSelectors.size());
    }
    p.programmer->SetSelection(selected);
}

void BindChosenProgrammer(USBASPFrm& f) {
    ProductionPage& p = *f.Production;
    const int k = p.programmer->GetSelection();
    if (k == wxNOT_FOUND) return;
    // Row k belongs to selector k - 1; row 0 gives the empty selector, which binds no particular
    // programmer.
    const std::string selector =
        k == 0 ? std::string() : p.programmerSelectors[static_cast<size_t>(k - 1)];
    if (selector == usbaspBoundProgrammer()) return;
    // The claim lives until the function returns, so it spans both the closing and the new binding
    // below.
    const UsbaspClaim claim;
    if (f.ProgStatus != 0 || !claim || (f.Transfer && f.Transfer->running())) {
        f.WxStatusBar1->SetStatusText(wxS("正在操作芯片，完成后才能更换编程器"), 0);
        // Refilling the list moves the selection back from the refused choice to the programmer
        // still bound.
        ListProgrammers(f);
        return;
    }
    // The programmer held so far is let go; the next operation opens the chosen one.
    usbasp_close();
    usbaspBindProgrammer(selector);
    f.WxStatusBar1->SetStatusText(selector.empty() ? wxString(wxS("本窗口使用第一个找到的编程器"))
                                                   : wxS("本窗口绑定编程器 ") + FromUtf8(selector),
                                  0);
}

}  // namespace lorvane
