#include "tests/support/dialog_answerer.h"

#include <wx/evtloop.h>
#include <wx/filedlg.h>

namespace {
std::string U8(const wxString& s) {
    return std::string(s.utf8_str());
}
}  // namespace

DialogAnswerer::~DialogAnswerer() {
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " queued dialog answer(s) never used";
    Unregister();
}

void DialogAnswerer::Answer(int id, const wxString& filePath) {
    answers_.push_back({id, filePath});
}

int DialogAnswerer::Enter(wxDialog* dialog) {
    ShownDialog d;
    d.className = U8(dialog->GetClassInfo()->GetClassName());
    if (auto* m = dynamic_cast<wxMessageDialog*>(dialog)) {
        d.message = U8(m->GetMessage());
        d.caption = U8(m->GetTitle());
        d.style = m->GetMessageDialogStyle();
    } else if (auto* f = dynamic_cast<wxFileDialog*>(dialog)) {
        d.caption = U8(f->GetMessage());
        d.style = f->GetWindowStyleFlag();
        d.directory = U8(f->GetDirectory());
        d.fileName = U8(f->GetFilename());
    } else {
        d.caption = U8(dialog->GetTitle());
    }
    shown.push_back(d);
    if (whileShown) {
        d.dialog = dialog;
        whileShown(d);
    }
    if (answers_.empty() && answerWhenNoneQueued != 0) return answerWhenNoneQueued;
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected modal dialog " << d.className << " '" << d.caption << "': '"
                      << d.message << "'";
        return wxID_CANCEL;
    }
    const auto answer = answers_.front();
    answers_.pop_front();
    if (auto* f = dynamic_cast<wxFileDialog*>(dialog); f && answer.first == wxID_OK) {
        EXPECT_TRUE(SetFileDialogPath(f, answer.second)) << answer.second.utf8_str();
    }
    return answer.first;
}

bool HasErrorIcon(long style) {
    return (style & wxICON_ERROR) != 0;
}
bool HasQuestionIcon(long style) {
    return (style & wxICON_QUESTION) != 0;
}
bool HasInfoIcon(long style) {
    return (style & wxICON_INFORMATION) != 0;
}

bool SetFileDialogPath(wxFileDialog* dialog, const wxString& path, int timeoutMs) {
    dialog->SetPath(path);
    // Dispatch through a fresh loop: Yield does nothing when called from
    // inside another Yield, which is where a handler's dialog runs.
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    // One event at a time, the path and the limit checked after each: the
    // loop need never run dry (a timer tick plus its idle work may take longer
    // than the timer's period).
    wxStopWatch watch;
    while (dialog->GetPath() != path && watch.Time() < timeoutMs) {
        if (loop.Pending()) {
            loop.Dispatch();
        } else {
            wxMilliSleep(1);
        }
    }
    return dialog->GetPath() == path;
}
