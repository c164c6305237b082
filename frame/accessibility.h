// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology is told about the windows wxWidgets draws
// itself (status bar, tree, grids), which GTK's accessibility layer otherwise
// shows as anonymous panels.
#pragma once

class wxNotebook;
class wxString;
class wxWindow;

enum class AccessibleRole { StatusBar, Tree, Table };

// Role and name of the widget of `window` that takes the keyboard focus
// (the drawing area of a window with scroll bars), the object a screen
// reader speaks when the window is focused. The description starts empty,
// so that later changes of name and description are announced.
void SetAccessibleRole(wxWindow* window, AccessibleRole role, const wxString& name);
// Both notify listeners only when the text differs from the one held.
void SetAccessibleName(wxWindow* window, const wxString& name);
void SetAccessibleDescription(wxWindow* window, const wxString& text);

// A page of a notebook that goes while its tabs are shown makes GTK's
// accessibility layer look up that page's tab (for the state it reports to a
// screen reader's bridge) after the page has left the notebook, and GTK
// complains on stderr (gtk_notebook_get_tab_label). wx removes every page
// when the window is destroyed: this hides the tabs of `notebook` and of the
// notebooks it sits in once the window's destroy begins, before any page
// goes.
void HideNotebookTabsAtDestroy(wxNotebook* notebook);
