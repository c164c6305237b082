// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/radio_group.h"

#include <wx/radiobut.h>

// Windows lets every button of a group be off: each one is cleared.
void ShowNoRadioSelected(wxRadioButton* groupMember) {
    if (groupMember == nullptr) return;
    for (wxRadioButton* button = groupMember->GetFirstInGroup(); button != nullptr;
         button = button->GetNextInGroup()) {
        button->SetValue(false);
    }
}
