// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/spoken_status_bar.h"

#include "frame/accessibility.h"

SpokenStatusBar::SpokenStatusBar(wxWindow* parent, wxWindowID id, long style)
    : wxStatusBar(parent, id, style) {
    SetAccessibleRole(this, AccessibleRole::StatusBar, GetStatusText(0));
}

void SpokenStatusBar::DoUpdateStatusText(int number) {
    wxStatusBar::DoUpdateStatusText(number);
    if (number == 0) {
        SetAccessibleName(this, GetStatusText(0));
        return;
    }
    wxString rest;
    for (int field = 1; field < GetFieldsCount(); ++field) {
        const wxString text = GetStatusText(field);
        if (text.empty()) continue;
        if (!rest.empty()) rest += wxS(" ");
        rest += text;
    }
    SetAccessibleDescription(this, rest);
}
