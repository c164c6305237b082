// Saves pictures of the fuse page for a person to look at (not a test):
//   fuse_shots OUTDIR [CHIP]
// Run under X in a directory that holds device.xml (data/ has the shipped
// one). Writes OUTDIR/CHIP-guide-cksel.png and CHIP-guide-sut.png (the tree
// with CKSEL and SUT expanded) and CHIP-bits.png (the bit view), each the
// whole window, cut from the screen with ImageMagick's import; and
// CHIP-warning.png, the question before a fuse write that programs RSTDISBL
// and DWEN, answered with the Return key (No is its default button).
#include "devices/hex_text.h"
#include "frame/USBASPFrm.h"
#include "frame/utf8_text.h"

#include <cstdlib>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdio>

namespace {

void Pump(int ms) {
    wxStopWatch watch;
    while (watch.Time() < ms) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

bool Save(wxWindow* window, const wxString& path) {
    window->Refresh();
    window->Update();
    Pump(400);
    wxRect r = window->GetScreenRect();
    wxString command = wxString::Format(wxS("import -window root -crop %dx%d+%d+%d +repage %s"),
                                        r.width, r.height, r.x, r.y, path);
    return wxExecute(command, wxEXEC_SYNC) == 0;
}

wxTreeItemId Field(wxTreeCtrl* tree, const wxTreeItemId& root, const wxString& name) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId i = tree->GetFirstChild(root, cookie); i.IsOk();
         i = tree->GetNextChild(root, cookie))
        if (tree->GetItemText(i) == name) return i;
    return wxTreeItemId();
}

// The warning box shows over the window while WriteFuseBit waits for it; a
// timer takes the picture and presses Return.
bool SaveWarning(USBASPFrm* f, const wxString& path) {
    const std::vector<std::string> names = lorvane::splitBarList(ToUtf8(f->HighFuseBitNames), 8);
    for (int k = 0; k < 8; ++k)
        if (names[k] == "RSTDISBL" || names[k] == "DWEN") f->FuseValue &= ~(1u << (15 - k));
    bool saved = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        saved = Save(f, path);
        wxUIActionSimulator().Char(WXK_RETURN);
    });
    timer.StartOnce(700);
    const bool written = f->WriteFuseBit();
    return saved && !written;
}

class ShotsApp : public wxApp {
public:
    bool OnInit() override {
        if (argc < 2) {
            std::fprintf(stderr, "usage: fuse_shots OUTDIR [CHIP]\n");
            return false;
        }
        const wxString dir = argv[1];
        const wxString chip = argc > 2 ? argv[2] : wxString(wxS("ATmega328P"));
        auto* f = new USBASPFrm(nullptr);
        f->Show();
        Pump(500);
        int index = f->WxChoice1->FindString(chip, true);
        if (index == wxNOT_FOUND) {
            std::fprintf(stderr, "no device %s\n", static_cast<const char*>(chip.utf8_str()));
            f->Destroy();
            return false;
        }
        f->WxChoice1->SetSelection(index);
        wxCommandEvent choose(wxEVT_CHOICE, f->WxChoice1->GetId());
        choose.SetInt(index);
        f->WxChoice1->GetEventHandler()->ProcessEvent(choose);
        Pump(300);

        wxTreeCtrl* tree = f->WxTreeCtrl1;
        wxTreeItemId cksel = Field(tree, f->FuseTreeRoot, wxS("CKSEL"));
        wxTreeItemId sut = Field(tree, f->FuseTreeRoot, wxS("SUT"));
        bool ok = true;
        if (cksel.IsOk()) {
            tree->Expand(cksel);
            tree->ScrollTo(cksel);
        }
        if (sut.IsOk()) tree->Expand(sut);
        ok = Save(f, dir + wxS("/") + chip + wxS("-guide-cksel.png")) && ok;
        if (sut.IsOk()) {
            wxTreeItemIdValue cookie;
            wxTreeItemId last = tree->GetFirstChild(sut, cookie);
            for (wxTreeItemId i = last; i.IsOk(); i = tree->GetNextChild(sut, cookie)) last = i;
            tree->EnsureVisible(last);
            ok = Save(f, dir + wxS("/") + chip + wxS("-guide-sut.png")) && ok;
        }
        f->WxNotebookFuse->SetSelection(1);
        ok = Save(f, dir + wxS("/") + chip + wxS("-bits.png")) && ok;
        ok = SaveWarning(f, dir + wxS("/") + chip + wxS("-warning.png")) && ok;
        f->Destroy();
        if (!ok) std::fprintf(stderr, "import failed\n");
        return ok;
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(ShotsApp);

int main(int argc, char** argv) {
    // The frames start as on a first start, whatever the user's settings
    // say, and keep what they save in a folder of their own.
    char settingsHome[] = "/tmp/lorvane-settings-XXXXXX";
    if (mkdtemp(settingsHome) != nullptr) setenv("XDG_CONFIG_HOME", settingsHome, 1);
    return wxEntry(argc, argv);
}
