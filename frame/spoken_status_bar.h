// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar as a screen reader reads it.
#pragma once

#include <wx/statusbr.h>

// A status bar whose texts follow every change of its fields, whoever
// makes it (a message, a progress update, a tool's help): field 0, the
// message, is the accessible name, which is what a screen reader reads out
// for a status bar; the other fields, joined, are the description.
class SpokenStatusBar : public wxStatusBar {
public:
    SpokenStatusBar(wxWindow* parent, wxWindowID id, long style);

protected:
    void DoUpdateStatusText(int number) override;
};
