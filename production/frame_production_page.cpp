// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of the page "量产" and its buttons. The page is drawn, like the
// others, at fixed places for the compact layout font.
#include <wx/filedlg.h>

#include "frame/USBASPFrm.h"
#include "frame/file_name_text.h"
#include "frame/utf8_text.h"
#include "production/frame_production.h"
#include "production/frame_production_view.h"
#include "production/production_page.h"
#include "production/serial_number.h"

namespace lorvane {
namespace {

// The label goes 4 pixels below the given y, so a caption and its field can be given the same y
// and their text still lines up: the log caption is passed 194 like its field and lands at 198.
wxStaticText* Caption(wxWindow* parent, const wxString& text, int x, int y) {
    return new wxStaticText(parent, wxID_ANY, text, wxPoint(x, y + 4));
}

// Makes a 26 pixel high text field that starts empty; a default is put in afterwards by the
// caller. The name is the window's internal name and is not shown to the user.
wxTextCtrl* Field(wxWindow* parent, int x, int y, int w, const wxString& name) {
    return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxPoint(x, y), wxSize(w, 26), 0,
                          wxDefaultValidator, name);
}

wxButton* Button(wxWindow* parent, const wxString& label, int x, int y, int w, int h = 28) {
    return new wxButton(parent, wxID_ANY, label, wxPoint(x, y), wxSize(w, h));
}

// Cancelling leaves the window as it was. The result of OpenJob is not needed here, since nothing
// in this handler depends on it.
void ChooseJobToOpen(USBASPFrm& f) {
    ProductionPage& p = *f.Production;
    wxFileDialog dialog(&f, wxS("打开量产任务"), wxEmptyString, wxEmptyString,
                        wxS("量产任务 (*.job;*.ini)|*.job;*.ini|所有文件 (*)|*"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // The job path is kept as bytes and has to be turned into a wxString before the dialog can
    // start at the current job.
    if (!p.jobFile.empty()) dialog.SetPath(FileNameFromBytes(p.jobFile));
    if (dialog.ShowModal() != wxID_OK) return;
    OpenJob(f, dialog.GetPath());
}

// Proposes lorvane.job only while no job is open; otherwise the current job's own path replaces
// it, so saving again defaults to the same file.
void ChooseJobToSave(USBASPFrm& f) {
    ProductionPage& p = *f.Production;
    wxFileDialog dialog(&f, wxS("保存量产任务"), wxEmptyString, wxS("lorvane.job"),
                        wxS("量产任务 (*.job)|*.job|所有文件 (*)|*"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (!p.jobFile.empty()) dialog.SetPath(FileNameFromBytes(p.jobFile));
    if (dialog.ShowModal() != wxID_OK) return;
    SaveJob(f, dialog.GetPath());
}

// No overwrite prompt here, unlike the job dialog: lines are appended to the log, so picking an
// existing one is normal. The choice only fills the field. StartProduction compares the window
// with the loaded job, so a changed log path has to be saved in the job before the loop starts.
void ChooseLog(USBASPFrm& f) {
    ProductionPage& p = *f.Production;
    wxFileDialog dialog(&f, wxS("选择量产日志文件"), wxEmptyString, wxS("lorvane-log.csv"),
                        wxS("CSV 文件 (*.csv)|*.csv|所有文件 (*)|*"), wxFD_SAVE);
    if (!p.logFile->GetValue().empty()) dialog.SetPath(p.logFile->GetValue());
    if (dialog.ShowModal() != wxID_OK) return;
    p.logFile->ChangeValue(dialog.GetPath());
}

}  // namespace

void CreateProductionPage(USBASPFrm& f) {
    f.Production = std::make_unique<ProductionPage>();
    ProductionPage& p = *f.Production;
    p.page = new wxPanel(f.WxNotebookMain, wxID_ANY, wxPoint(4, 28), wxSize(699, 497),
                         wxNO_BORDER | wxTAB_TRAVERSAL, wxS("WxPageProduction"));
    // Index 1 makes this the second tab, and false keeps the current tab selected.
    f.WxNotebookMain->InsertPage(1, p.page, wxS("量产"), false);
    wxPanel* page = p.page;

    Caption(page, wxS("任务文件："), 12, 10);
    // Fixed at 400 pixels, the path ends at 486, just short of the button at 494. A longer path
    // loses its middle, so its start and the file name stay readable.
    p.jobPath = new wxStaticText(page, wxID_ANY, wxS("（未打开任务）"), wxPoint(86, 14),
                                 wxSize(400, -1), wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE);
    p.openJob = Button(page, wxS("打开任务..."), 494, 8, 95);
    p.saveJob = Button(page, wxS("保存任务..."), 594, 8, 95);
    Caption(page, wxS("最近任务："), 12, 44);
    p.recentJobs = new wxChoice(page, wxID_ANY, wxPoint(86, 44), wxSize(603, 28));

    // The box is a sibling of the controls it frames, not their parent, so their positions count
    // from the page. It is created before them so that it lies behind.
    new wxStaticBox(page, wxID_ANY, wxS("序列号"), wxPoint(8, 78), wxSize(683, 104));
    p.serialOn =
        new wxCheckBox(page, wxID_ANY, wxS("写入序列号"), wxPoint(20, 104), wxSize(110, 20));
    Caption(page, wxS("存储器："), 140, 100);
    p.serialMemory = new wxChoice(page, wxID_ANY, wxPoint(200, 100), wxSize(90, 28));
    p.serialMemory->Append(wxS("EEPROM"));
    p.serialMemory->Append(wxS("FLASH"));
    p.serialMemory->SetSelection(0);
    Caption(page, wxS("地址："), 304, 100);
    p.serialAddress = Field(page, 346, 100, 90, wxS("SerialAddress"));
    p.serialAddress->ChangeValue(wxS("0x0000"));
    Caption(page, wxS("格式："), 452, 100);
    p.serialFormat = new wxChoice(page, wxID_ANY, wxPoint(494, 100), wxSize(120, 28));
    for (SerialFormat format : {SerialFormat::U8, SerialFormat::U16Le, SerialFormat::U16Be,
                                SerialFormat::U32Le, SerialFormat::U32Be, SerialFormat::Bcd4,
                                SerialFormat::Bcd8, SerialFormat::AsciiDec, SerialFormat::AsciiHex})
        p.serialFormat->Append(FromUtf8(serialFormatName(format)));
    // Index 1 is U16Le, the second entry of the list above; reordering that list changes the
    // default.
    p.serialFormat->SetSelection(1);
    Caption(page, wxS("位数："), 20, 140);
    p.serialWidth = Field(page, 62, 140, 50, wxS("SerialWidth"));
    Caption(page, wxS("前缀："), 128, 140);
    p.serialPrefix = Field(page, 170, 140, 110, wxS("SerialPrefix"));
    Caption(page, wxS("下一个："), 296, 140);
    p.serialNext = Field(page, 352, 140, 130, wxS("SerialNext"));
    p.serialNext->ChangeValue(wxS("1"));
    Caption(page, wxS("步长："), 498, 140);
    p.serialStep = Field(page, 540, 140, 70, wxS("SerialStep"));
    p.serialStep->ChangeValue(wxS("1"));

    Caption(page, wxS("日志文件："), 12, 194);
    p.logFile = Field(page, 86, 194, 502, wxS("LogFile"));
    p.chooseLog = Button(page, wxS("选择..."), 594, 193, 95);

    Caption(page, wxS("编程器："), 12, 230);
    p.programmer = new wxChoice(page, wxID_ANY, wxPoint(86, 230), wxSize(502, 28));
    p.findProgrammers = Button(page, wxS("查找编程器"), 594, 229, 95);

    p.resultPanel = new wxPanel(page, wxID_ANY, wxPoint(8, 268), wxSize(683, 120), wxBORDER_SIMPLE);
    // Without auto-resize the label keeps its size when a result of several lines replaces the
    // text.
    p.result = new wxStaticText(p.resultPanel, wxID_ANY, wxS("未开始"), wxPoint(12, 10),
                                wxSize(657, 100), wxST_NO_AUTORESIZE);
    p.result->SetFont(wxFont(wxFontInfo(18).Bold()));
    p.counters = new wxStaticText(page, wxID_ANY, wxEmptyString, wxPoint(12, 400), wxSize(660, 28),
                                  wxST_NO_AUTORESIZE);
    p.counters->SetFont(wxFont(wxFontInfo(12)));
    p.start = Button(page, wxS("开始量产"), 440, 440, 120, 40);
    p.stop = Button(page, wxS("停止"), 570, 440, 120, 40);

    // The handlers hold the frame by reference, so it must outlive these controls.
    p.openJob->Bind(wxEVT_BUTTON, [&f](wxCommandEvent&) { ChooseJobToOpen(f); });
    p.saveJob->Bind(wxEVT_BUTTON, [&f](wxCommandEvent&) { ChooseJobToSave(f); });
    p.recentJobs->Bind(wxEVT_CHOICE, [&f](wxCommandEvent&) { OpenRecentJob(f); });
    p.chooseLog->Bind(wxEVT_BUTTON, [&f](wxCommandEvent&) { ChooseLog(f); });
    p.findProgrammers->Bind(wxEVT_BUTTON, [&f](wxCommandEvent&) { ListProgrammers(f); });
    p.programmer->Bind(wxEVT_CHOICE, [&f](wxCommandEvent&) { BindChosenProgrammer(f); });
    p.start->Bind(wxEVT_BUTTON, [&f](wxCommandEvent&) { StartProduction(f); });
    p.stop->Bind(wxEVT_BUTTON, [&f](wxCommandEvent&) { StopProduction(f); });
    // The timer is owned by the page, so its events arrive there, and the id in the Bind keeps
    // other timers out. It is only created here, not started.
    p.pace = std::make_unique<wxTimer>(p.page);
    p.page->Bind(
        wxEVT_TIMER,
        [&f](wxTimerEvent&) {
            // Ticks are dropped while a run step is under way. The first one after a run ends gets
            // through, and ProductionTick then finishes the board.
            if (f.ProgStatus == 0 && !f.Sequencer.stepRunning) ProductionTick(f);
        },
        p.pace->GetId());
    ShowProductionState(f);
}

void ShowProductionPage(USBASPFrm& f) {
    // Looked up by its window rather than by a fixed index, so it is still found if tabs are added
    // or moved.
    const int index = f.WxNotebookMain->FindPage(f.Production->page);
    if (index != wxNOT_FOUND) f.WxNotebookMain->SetSelection(static_cast<size_t>(index));
}

}  // namespace lorvane
