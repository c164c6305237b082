// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/accessibility.h"

// wxMSW is built without wxUSE_ACCESSIBILITY: Windows screen readers read
// the native controls (buttons, check boxes, the status bar, the tree) by
// themselves; the names given to the windows wx draws itself are kept for
// GTK's accessibility layer.
void SetAccessibleRole(wxWindow*, AccessibleRole, const wxString&) {}
void SetAccessibleName(wxWindow*, const wxString&) {}
void SetAccessibleDescription(wxWindow*, const wxString&) {}
void HideNotebookTabsAtDestroy(wxNotebook*) {}
