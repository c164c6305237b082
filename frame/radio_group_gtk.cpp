#include "frame/radio_group.h"

#include <gtk/gtk.h>
#include <wx/radiobut.h>

namespace {

constexpr const char* kHiddenKey = "lorvane-hidden-radio";

}  // namespace

void ShowNoRadioSelected(wxRadioButton* groupMember) {
    GtkWidget* member = groupMember->GetHandle();
    if (member == nullptr || !GTK_IS_RADIO_BUTTON(member)) return;
    auto* hidden = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(member), kHiddenKey));
    if (hidden == nullptr) {
        hidden = GTK_WIDGET(
            g_object_ref_sink(gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(member))));
        // Released, and so taken out of the group, together with the button.
        g_object_set_data_full(G_OBJECT(member), kHiddenKey, hidden, g_object_unref);
    }
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(hidden), TRUE);
}
