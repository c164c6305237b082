// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/compact_notebook.h"

#include "frame/accessibility.h"

#include <dlfcn.h>
#include <wx/notebook.h>

namespace {

// The GTK entry points are looked up in the running process (wxGTK has them
// loaded), so the build needs no GTK development headers.
using SetName = void (*)(void* widget, const char* name);
using NewProvider = void* (*)();
using LoadFromData = int (*)(void* provider, const char* data, long length, void** error);
using DefaultScreen = void* (*)();
using AddForScreen = void (*)(void* screen, void* provider, unsigned priority);

template <class Fn>
Fn Lookup(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

constexpr const char* kNotebookName = "lorvane-compact-notebook";
constexpr unsigned kApplicationPriority = 600;  // GTK_STYLE_PROVIDER_PRIORITY_APPLICATION

// Tabs without their minimum height and with little padding; check boxes
// whose indicator fits into the 15 pixels of the shortest box and whose
// longest bit names ("1 BODLEVEL0") fit into the narrowest.
constexpr const char* kCss =
    "#lorvane-compact-notebook > header { padding: 0; }\n"
    "#lorvane-compact-notebook > header > tabs { margin: 0; }\n"
    "#lorvane-compact-notebook > header > tabs > tab {"
    " min-height: 0; padding: 2px 10px; }\n"
    "#lorvane-compact-notebook checkbutton {"
    " min-height: 0; padding: 0; }\n"
    "#lorvane-compact-notebook checkbutton > check {"
    " margin: 0 3px 0 1px; min-height: 13px; min-width: 13px; }\n";

// One provider for the screen, added once; the name selects the notebooks.
bool AddStyleOnce() {
    static const bool added = [] {
        const auto newProvider = Lookup<NewProvider>("gtk_css_provider_new");
        const auto load = Lookup<LoadFromData>("gtk_css_provider_load_from_data");
        const auto screen = Lookup<DefaultScreen>("gdk_screen_get_default");
        const auto add = Lookup<AddForScreen>("gtk_style_context_add_provider_for_screen");
        if (!newProvider || !load || !screen || !add || screen() == nullptr) return false;
        void* provider = newProvider();
        if (provider == nullptr || !load(provider, kCss, -1, nullptr)) return false;
        add(screen(), provider, kApplicationPriority);  // the screen keeps it
        return true;
    }();
    return added;
}

}  // namespace

void UseCompactNotebookStyle(wxNotebook* notebook) {
    static const auto setName = Lookup<SetName>("gtk_widget_set_name");
    if (notebook == nullptr) return;
    HideNotebookTabsAtDestroy(notebook);
    if (setName == nullptr || notebook->GetHandle() == nullptr) return;
    if (!AddStyleOnce()) return;
    setName(notebook->GetHandle(), kNotebookName);
}
