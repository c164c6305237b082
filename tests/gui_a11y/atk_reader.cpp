/*
 * Walks GTK's accessibility tree from a window's own object, gathers the objects of one role, and
 * reads their texts into plain strings. The name lookup filters that walk, and the listener
 * rereads an object at each notify signal. The object pointers handed out are borrowed, so they
 * must not be unreferenced or used after their widget is gone.
 */
#include "tests/gui_a11y/atk_reader.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "tests/support/frame_fixture.h"

namespace {

std::string Text(const char* s) {
    return s != nullptr ? std::string(s) : std::string();
}

// Tests the object before its children, depth first, so the starting object itself can match.
void Collect(AtkObject* object, AtkRole role, std::vector<AtkObject*>& out) {
    if (atk_object_get_role(object) == role) out.push_back(object);
    const int n = atk_object_get_n_accessible_children(object);
    for (int i = 0; i < n; ++i) {
        AtkObject* child = atk_object_ref_accessible_child(object, i);
        if (child == nullptr) continue;
        // The widget holds its accessible object as long as it lives.
        g_object_unref(child);
        Collect(child, role, out);
    }
}

}  // namespace

Spoken Read(AtkObject* object) {
    // A null from a failed FindNamed reads as three empty texts instead of crashing the test.
    if (object == nullptr) return {};
    return {Text(atk_role_get_name(atk_object_get_role(object))), Text(atk_object_get_name(object)),
            Text(atk_object_get_description(object))};
}

std::vector<AtkObject*> FindAll(wxWindow* top, AtkRole role) {
    std::vector<AtkObject*> found;
    Collect(gtk_widget_get_accessible(top->m_widget), role, found);
    return found;
}

AtkObject* FindNamed(wxWindow* top, AtkRole role, const std::string& name) {
    std::vector<AtkObject*> named;
    for (AtkObject* object : FindAll(top, role))
        if (Read(object).name == name) named.push_back(object);
    EXPECT_EQ(named.size(), 1u) << atk_role_get_name(role) << " '" << name << "'";
    return named.size() == 1 ? named[0] : nullptr;
}

PropertyListener::PropertyListener(AtkObject* object, const char* property)
    : object_(object), property_(property) {
    // id_ stays 0 here, so the destructor disconnects nothing.
    if (object_ == nullptr) return;
    using Heard = void (*)(AtkObject*, GParamSpec*, PropertyListener*);
    // Captures nothing, so it converts to a plain function pointer; the listener arrives as the
    // signal's user data.
    const Heard heard = [](AtkObject* o, GParamSpec*, PropertyListener* self) {
        const Spoken now = Read(o);
        self->heard.push_back(self->property_ == "accessible-name" ? now.name : now.description);
    };
    id_ = g_signal_connect(object_, ("notify::" + property_).c_str(), G_CALLBACK(heard), this);
}

PropertyListener::~PropertyListener() {
    // No reference is held on object_, so it must outlive the listener.
    if (id_ != 0) g_signal_handler_disconnect(object_, id_);
}

AtkObject* FocusOn(wxWindow* window) {
    window->SetFocus();
    YieldFor(10);
    GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(wxGetTopLevelParent(window)->m_widget));
    return focused != nullptr ? gtk_widget_get_accessible(focused) : nullptr;
}
