// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/radio_group.h"

#include <gtk/gtk.h>
#include <wx/radiobut.h>

namespace {

constexpr const char* kHiddenKey = "lorvane-hidden-radio";

}  // namespace

void ShowNoRadioSelected(wxRadioButton* groupMember) {
    GtkWidget* member = groupMember->GetHandle();
    if (member == nullptr || !GTK_IS_RADIO_BUTTON(member)) return;
    GtkWidget* container = gtk_widget_get_parent(member);
    if (container == nullptr || !GTK_IS_CONTAINER(container)) return;
    auto* hidden = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(member), kHiddenKey));
    if (hidden == nullptr) {
        hidden = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(member));
        // A child of the same container as the visible buttons, so that it
        // lives in their window like any other widget; never shown.
        gtk_widget_set_no_show_all(hidden, TRUE);
        gtk_container_add(GTK_CONTAINER(container), hidden);
        // The member's reference keeps the pointer valid as long as the member.
        g_object_set_data_full(G_OBJECT(member), kHiddenKey, g_object_ref(hidden), g_object_unref);
    }
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(hidden), TRUE);
}
