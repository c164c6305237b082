// SPDX-License-Identifier: GPL-3.0-or-later
// Radio groups that show no choice at all.
#pragma once

class wxRadioButton;

// GTK keeps exactly one button of a radio group active. To show the group
// with none of its buttons chosen, one more button joins the group and takes
// the active state: a child of the same container as `groupMember`, so that
// it belongs to the window like the others, but never shown. Choosing a
// visible button later clears it as usual. Safe to call again at any time.
void ShowNoRadioSelected(wxRadioButton* groupMember);
