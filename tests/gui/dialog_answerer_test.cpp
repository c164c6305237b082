// The test harness's own wait for a file dialog's path: bounded by its time
// limit, also while the event loop never runs dry.
#include <glib.h>
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/wx.h>

#include "tests/support/dialog_answerer.h"

namespace {

// Work that is always ready: an idle source whose every pass takes a
// millisecond, so that the event loop never runs dry, as when the frame's
// 100 ms timer tick and the idle work after it take longer than that. It
// removes itself after `lastPass` passes, so that a wait bounded only by an
// empty loop ends some time.
class BusyLoop {
public:
    explicit BusyLoop(int lastPass) : lastPass_(lastPass) {
        source_ = g_idle_add(&BusyLoop::Pass, this);
    }
    ~BusyLoop() {
        if (Running()) g_source_remove(source_);
    }

    bool Running() const { return passes_ < lastPass_; }
    int Passes() const { return passes_; }

private:
    static gboolean Pass(gpointer self) {
        auto* busy = static_cast<BusyLoop*>(self);
        g_usleep(1000);  // the pass's own work
        return ++busy->passes_ < busy->lastPass_ ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    guint source_ = 0;
    int passes_ = 0;
    int lastPass_;
};

TEST(SetFileDialogPath, GivesUpAtItsLimitWhileTheLoopKeepsBusy) {
    wxFileDialog dialog(nullptr, wxS("加载FLASH"), wxEmptyString, wxEmptyString, wxS("*.*"),
                        wxFD_OPEN);
    // A path the chooser never reports back: its folder does not exist.
    const wxString never = wxS("/nonexistent/lorvane/never.hex");
    // At 1 ms or more a pass, 3000 passes outlast a 200 ms limit many times over.
    BusyLoop busy(3000);
    EXPECT_FALSE(SetFileDialogPath(&dialog, never, 200));
    EXPECT_TRUE(busy.Running()) << "returned only when the loop ran dry, after " << busy.Passes()
                                << " passes";
    EXPECT_GT(busy.Passes(), 0);
}

TEST(SetFileDialogPath, ReturnsOnceThePathHasTakenWhileTheLoopKeepsBusy) {
    wxFileDialog dialog(nullptr, wxS("加载FLASH"), wxEmptyString, wxEmptyString, wxS("*.*"),
                        wxFD_OPEN);
    const wxString path = wxFileName::CreateTempFileName(wxS("lorvane-answerer"));
    ASSERT_FALSE(path.empty());
    BusyLoop busy(10000);
    EXPECT_TRUE(SetFileDialogPath(&dialog, path, 5000));
    EXPECT_EQ(dialog.GetPath(), path);
    EXPECT_TRUE(busy.Running()) << "waited for the loop to run dry";
    wxRemoveFile(path);
}

}  // namespace
