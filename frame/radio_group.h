// Radio groups that show no choice at all.
#pragma once

class wxRadioButton;

// GTK keeps exactly one button of a radio group active. To show the group
// with none of its buttons chosen, a hidden button that never appears on
// screen joins the group and takes the active state; choosing a visible
// button later clears it as usual. Safe to call again at any time.
void ShowNoRadioSelected(wxRadioButton* groupMember);
