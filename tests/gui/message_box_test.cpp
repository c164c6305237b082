// Message boxes shown for real over the frame, and the calibration radio
// group that every box's modal grab passes over.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chip/frame_chip_session.h"
#include "tests/support/frame_fixture.h"

namespace {

// Shows each message box as a GTK message dialog with the same text over the
// same parent, modal, closed after a moment, while GLib's "Gdk" messages are
// collected; then lets the test's answerer record and answer the box.
class ShowBoxesForReal : public wxModalDialogHook {
public:
    ShowBoxesForReal() { Register(); }
    ~ShowBoxesForReal() override { Unregister(); }

    std::vector<std::string> gdkMessages;
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (box == nullptr) return wxID_NONE;
        GtkWindow* parent =
            box->GetParent() != nullptr ? GTK_WINDOW(box->GetParent()->GetHandle()) : nullptr;
        GtkWidget* real =
            gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
                                   "%s", static_cast<const char*>(box->GetMessage().utf8_str()));
        const guint handler = g_log_set_handler(
            "Gdk",
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                        G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
            Collect, &gdkMessages);
        g_timeout_add(300, Answer, real);
        if (parent != nullptr) gtk_window_present(parent);
        gtk_dialog_run(GTK_DIALOG(real));
        gtk_widget_destroy(real);
        g_log_remove_handler("Gdk", handler);
        ++shown;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    static void Collect(const gchar*, GLogLevelFlags, const gchar* message, gpointer out) {
        static_cast<std::vector<std::string>*>(out)->push_back(message);
    }
    static gboolean Answer(gpointer dialog) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        return G_SOURCE_REMOVE;
    }
};

using MessageBoxTest = FrameTest;

TEST_F(MessageBoxTest, ABoxOverTheFrameRaisesNoGdkWarnings) {
    ShowBoxesForReal real;
    dialogs.Answer(wxID_OK);
    dialogs.Answer(wxID_YES);
    lorvane::ChipErrorBox(*frame, wxS("编程器未连接，请检查！"));
    EXPECT_TRUE(lorvane::ChipQuestion(*frame, wxS("目标芯片ID:1E9307与选定MCU不同，继续吗？")));
    EXPECT_EQ(real.shown, 2);
    EXPECT_EQ(real.gdkMessages, std::vector<std::string>{});
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

// GTK keeps one button of a radio group active, so the group that starts
// with no choice holds one more button that is never shown. Like the four
// it must belong to the frame's window: a widget outside any window is one
// GTK cannot grab or focus past.
TEST_F(MessageBoxTest, EveryMemberOfTheCalibrationGroupIsInTheFramesWindow) {
    GtkWidget* first = frame->WxRadClockCali1->GetHandle();
    ASSERT_TRUE(GTK_IS_RADIO_BUTTON(first));
    GSList* group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(first));
    ASSERT_EQ(g_slist_length(group), 5u);
    int shownMembers = 0;
    for (GSList* m = group; m != nullptr; m = m->next) {
        GtkWidget* member = GTK_WIDGET(m->data);
        EXPECT_EQ(gtk_widget_get_toplevel(member), frame->GetHandle());
        if (gtk_widget_get_visible(member)) {
            ++shownMembers;
            EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(member)));
        } else {
            EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(member)));
        }
    }
    EXPECT_EQ(shownMembers, 4);
}

}  // namespace
