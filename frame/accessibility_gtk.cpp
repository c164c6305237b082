// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/accessibility.h"

#include <gtk/gtk.h>
#include <wx/notebook.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <cstring>

namespace {

// The widget that receives focus-in, whose accessible object the screen
// reader follows: the client area inside a scrolled window, else the
// window's widget.
GtkWidget* FocusWidget(wxWindow* window) {
    if (window == nullptr) return nullptr;
    return window->m_wxwindow != nullptr ? window->m_wxwindow : window->m_widget;
}

AtkObject* AccessibleOf(wxWindow* window) {
    GtkWidget* widget = FocusWidget(window);
    return widget != nullptr ? gtk_widget_get_accessible(widget) : nullptr;
}

AtkRole AtkRoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::StatusBar:
            return ATK_ROLE_STATUSBAR;
        case AccessibleRole::Tree:
            return ATK_ROLE_TREE;
        case AccessibleRole::Table:
            return ATK_ROLE_TABLE;
    }
    return ATK_ROLE_UNKNOWN;
}

bool Same(const char* held, const wxString& text) {
    return held != nullptr && std::strcmp(held, text.utf8_str()) == 0;
}

}  // namespace

void SetAccessibleRole(wxWindow* window, AccessibleRole role, const wxString& name) {
    AtkObject* object = AccessibleOf(window);
    if (object == nullptr) return;
    atk_object_set_role(object, AtkRoleOf(role));
    // ATK announces no change from an unset name or description: setting
    // both here makes every later change reach the screen reader.
    atk_object_set_name(object, name.utf8_str());
    atk_object_set_description(object, "");
}

void SetAccessibleName(wxWindow* window, const wxString& name) {
    AtkObject* object = AccessibleOf(window);
    if (object == nullptr || Same(atk_object_get_name(object), name)) return;
    atk_object_set_name(object, name.utf8_str());
}

void SetAccessibleDescription(wxWindow* window, const wxString& text) {
    AtkObject* object = AccessibleOf(window);
    if (object == nullptr || Same(atk_object_get_description(object), text)) return;
    atk_object_set_description(object, text.utf8_str());
}

void HideNotebookTabsAtDestroy(wxNotebook* notebook) {
    wxWindow* top = notebook != nullptr ? wxGetTopLevelParent(notebook) : nullptr;
    if (top == nullptr) return;
    wxWeakRef<wxNotebook> book(notebook);
    // The window's destroy event comes before any of its children goes.
    top->Bind(wxEVT_DESTROY, [book, top](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != top) return;
        for (wxWindow* w = book; w != nullptr; w = w->GetParent()) {
            auto* one = dynamic_cast<wxNotebook*>(w);
            if (one != nullptr && one->m_widget != nullptr)
                gtk_notebook_set_show_tabs(GTK_NOTEBOOK(one->m_widget), FALSE);
        }
    });
}
