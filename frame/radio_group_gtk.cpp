#include "frame/radio_group.h"

#include <dlfcn.h>
#include <wx/radiobut.h>

namespace {

// The GTK entry points are looked up in the running process (wxGTK has them
// loaded), so the build needs no GTK development headers.
using NewFromWidget = void* (*)(void* member);
using SetActive = void (*)(void* toggle, int active);
using RefSink = void* (*)(void* object);
using GetData = void* (*)(void* object, const char* key);
using SetDataFull = void (*)(void* object, const char* key, void* data, void (*destroy)(void*));
using Unref = void (*)(void* object);

template <class Fn>
Fn Lookup(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

constexpr const char* kHiddenKey = "lorvane-hidden-radio";

}  // namespace

void ShowNoRadioSelected(wxRadioButton* groupMember) {
    static const auto newFromWidget = Lookup<NewFromWidget>("gtk_radio_button_new_from_widget");
    static const auto setActive = Lookup<SetActive>("gtk_toggle_button_set_active");
    static const auto refSink = Lookup<RefSink>("g_object_ref_sink");
    static const auto getData = Lookup<GetData>("g_object_get_data");
    static const auto setDataFull = Lookup<SetDataFull>("g_object_set_data_full");
    static const auto unref = Lookup<Unref>("g_object_unref");
    if (!newFromWidget || !setActive || !refSink || !getData || !setDataFull || !unref) return;

    void* member = groupMember->GetHandle();
    if (member == nullptr) return;
    void* hidden = getData(member, kHiddenKey);
    if (hidden == nullptr) {
        hidden = refSink(newFromWidget(member));
        // Released, and so taken out of the group, together with the button.
        setDataFull(member, kHiddenKey, hidden, unref);
    }
    setActive(hidden, 1);
}
